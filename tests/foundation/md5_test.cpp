/*
 * Checks the MD5 helpers: string digests against the reference vectors of RFC 1321, the hex forms
 * in lower and upper case, file digests and the comparison of two files' digests. The file tests
 * work in a temporary folder; they check that a failed read leaves the output untouched and that
 * missing or unreadable files never compare equal.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "foundation/Md5.h"
#include "foundation/Md5Text.h"
#include "../support/test_support.h"

namespace {

// The second argument picks the hex case: 1 gives lower case, 0 upper case.
std::string Hex(const char* text, int lower = 1) {
  unsigned char d[16];
  Md5String(text, d);
  char out[260];
  Md5ToHex(d, out, lower);
  return out;
}

TEST(Md5, Rfc1321ReferenceVectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : vectors) EXPECT_EQ(digest, Hex(text)) << text;
  EXPECT_EQ("D41D8CD98F00B204E9800998ECF8427E", Hex("", 0));
  EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", GetStringMd5("abc", true));
  EXPECT_EQ(L"900150983CD24FB0D6963F7D28E17F72", GetWideStringMd5(L"abc", false));
}

class Md5Files : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& content) { return temp.Write(name, content); }
  static std::wstring W(const std::string& s) { return std::filesystem::path(s).wstring(); }
  TempDir temp;
  // Declared after temp, so temp exists when this path is read.
  const std::string dir = temp.path();
};

TEST_F(Md5Files, FileDigestMatchesTextDigest) {
  std::string content(2048, 'k');  // an exact multiple of the read size
  std::string path = Write("big.bin", content);
  unsigned char fromFile[16], fromText[16];
  ASSERT_TRUE(Md5File(path.c_str(), fromFile));
  Md5String(content.c_str(), fromText);
  EXPECT_EQ(0, memcmp(fromFile, fromText, 16));

  // The 0xAB fill shows a failed read writes nothing into the digest.
  unsigned char untouched[16];
  memset(untouched, 0xAB, 16);
  EXPECT_FALSE(Md5File((dir + "/missing").c_str(), untouched));
  EXPECT_EQ(0xAB, untouched[0]);
  // A missing file gives 32 zeros as text, while an empty file gives the digest of empty input.
  EXPECT_EQ(L"00000000000000000000000000000000", GetFileMd5(W(dir + "/missing")));
  EXPECT_EQ(L"d41d8cd98f00b204e9800998ecf8427e", GetFileMd5(W(Write("empty", ""))));
}

TEST_F(Md5Files, CompareNeverCallsUnreadableFilesEqual) {
  std::string a = Write("a", "same"), b = Write("b", "same"), c = Write("c", "other");
  EXPECT_TRUE(CompareFileMd5(W(a), W(b)));
  EXPECT_FALSE(CompareFileMd5(W(a), W(c)));
  EXPECT_FALSE(CompareFileMd5(W(a), W(dir + "/missing")));
  // Two folders exist but hold no readable bytes: not equal.
  std::filesystem::create_directory(dir + "/d1");
  // Folders open but give no bytes, so their digests cannot be compared as equal.
  std::filesystem::create_directory(dir + "/d2");
  EXPECT_FALSE(CompareFileMd5(W(dir + "/d1"), W(dir + "/d2")));
  // Root ignores permission bits, so the unreadable case runs only for other users.
  if (geteuid() != 0) {
    chmod(a.c_str(), 0);
    chmod(b.c_str(), 0);
    EXPECT_FALSE(CompareFileMd5(W(a), W(b)));
  }
}

}  // namespace
