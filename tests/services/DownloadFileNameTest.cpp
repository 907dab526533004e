// The local file name of a download: from the Content-Disposition header or
// from the address, always one name and never a way out of the folder.
#include <gtest/gtest.h>

#include <string>

#include "foundation/TextConvert.h"
#include "services/DownloadFileName.h"

namespace {

TEST(DownloadFileName, FromTheDispositionHeader) {
  struct Case {
    const char* headers;
    const wchar_t* name;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Disposition: attachment; filename=report.pdf\r\n\r\n", L"report.pdf"},
      {"Content-Disposition: attachment; filename=\"report.pdf\"\r\n", L"report.pdf"},
      {"Content-Disposition: attachment; filename=report.pdf;\r\n", L"report.pdf"},
      {"Content-Disposition: attachment; filename=\"two words.pdf\"; size=3\r\n", L"two words.pdf"},
      // The header's name in any case.
      {"content-disposition: attachment; filename=lower.bin\r\n", L"lower.bin"},
      {"CONTENT-DISPOSITION: attachment; FILENAME=upper.bin\r\n", L"upper.bin"},
      // UTF-8 names.
      {"Content-Disposition: attachment; filename=\"\xe5\x9b\xbe.png\"\r\n", L"\u56fe.png"},
      // Only the last path element stays.
      {"Content-Disposition: attachment; filename=../../.bashrc\r\n", L"_bashrc"},
      {"Content-Disposition: attachment; filename=\"/etc/passwd\"\r\n", L"passwd"},
      {"Content-Disposition: attachment; filename=..\\..\\evil.exe\r\n", L"evil.exe"},
      // Names that are no file name give nothing.
      {"Content-Disposition: attachment; filename=..\r\n", L""},
      {"Content-Disposition: attachment; filename=\".\"\r\n", L""},
      {"Content-Disposition: attachment; filename=\"\"\r\n", L""},
      {"Content-Disposition: attachment; filename=dir/\r\n", L""},
      {"Content-Disposition: attachment; filename=\"a/..\"\r\n", L""},
      // No hidden names and no control characters (terminal escapes, tabs,
      // DEL, C1 controls).
      {"Content-Disposition: attachment; filename=.bashrc\r\n", L"_bashrc"},
      {"Content-Disposition: attachment; filename=\"..hidden\"\r\n", L"_.hidden"},
      {"Content-Disposition: attachment; filename=\"a\x1b[31mb.txt\"\r\n", L"a_[31mb.txt"},
      {"Content-Disposition: attachment; filename=\"tab\there\x7f.txt\"\r\n", L"tab_here_.txt"},
      {"Content-Disposition: attachment; filename=\"c1\xc2\x85\xc2\x9b.txt\"\r\n", L"c1__.txt"},
      // Line and paragraph separators, direction embeddings, overrides and
      // isolates: "evil<RLO>txt.exe" would show as "evilexe.txt".
      {"Content-Disposition: attachment; filename=\"evil\xe2\x80\xaetxt.exe\"\r\n", L"evil_txt.exe"},
      {"Content-Disposition: attachment; filename=\"a\xe2\x80\xa8" "b\xe2\x80\xa9" "c.txt\"\r\n", L"a_b_c.txt"},
      {"Content-Disposition: attachment; filename=\"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad.txt\"\r\n",
       L"____.txt"},
      {"Content-Disposition: attachment; filename=\"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9.txt\"\r\n",
       L"____.txt"},
      // Their neighbours are ordinary characters.
      {"Content-Disposition: attachment; filename=\"\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa.txt\"\r\n",
       L"\u2027\u202f\u2065\u206a.txt"},
      // The name must be on the header's own line.
      {"Content-Disposition: attachment\r\nX-Other: filename=elsewhere.bin\r\n", L""},
      {"Content-Type: text/plain\r\n\r\n", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    EXPECT_EQ(FileNameFromDisposition(c.headers), c.name);
  }
}

TEST(DownloadFileName, FromTheAddress) {
  struct Case {
    std::string url;
    const wchar_t* name;
  } cases[] = {
      {"http://host/dir/file.zip", L"file.zip"},
      {"http://host/dir/two%20words.zip", L"two words.zip"},
      {"http://host/dir/%E5%9B%BE.png", L"\u56fe.png"},
      // Escapes of separators and dots stay as written: plain names (not hidden).
      {"http://host/dir/..%2F..%2Fup.bin", L"_.%2F..%2Fup.bin"},
      {"http://host/dir/%2E%2E", L"%2E%2E"},
      {"http://host/dir/..", L""},
      {"http://host/dir/a%0D%0Ab%1B.txt", L"a__b_.txt"},
      {"http://host/dir/.profile", L"_profile"},
      {"http://host/dir/.", L""},
      {"http://host/dir/", L""},
      {"http://host/" + std::string(300, 'a'), L""},
      {"http://host/dir/evil%E2%80%AEtxt.exe", L"evil_txt.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(FileNameFromUrl(c.url), c.name);
  }
}

// A name longer than a file name may be is shortened at a character's
// boundary, keeping its extension, with room left for the partial file's
// suffix and a number that makes it unique.
TEST(DownloadFileName, LongNamesAreShortenedKeepingTheExtension) {
  const size_t limit = kMaxDownloadNameBytes;
  ASSERT_LE(limit + std::string(".part(2147483647)").size(), 255u);
  const std::string han = "\xe5\x9b\xbe", smile = "\xf0\x9f\x98\x80";
  auto repeat = [](const std::string& text, size_t n) {
    std::string all;
    for (size_t i = 0; i < n; ++i) all += text;
    return all;
  };
  struct Case {
    std::string name;
    std::string shortened;
  } cases[] = {
      {std::string(300, 'a') + ".txt", std::string(limit - 4, 'a') + ".txt"},
      {repeat(han, 100) + ".png", repeat(han, (limit - 4) / 3) + ".png"},
      {repeat(smile, 70) + ".txt", repeat(smile, (limit - 4) / 4) + ".txt"},
      {std::string(300, 'b'), std::string(limit, 'b')},
      {"b" + repeat(han, 100), "b" + repeat(han, (limit - 1) / 3)},
      // An extension that leaves no room for the rest is no extension.
      {"a." + std::string(300, 'x'), "a." + std::string(limit - 2, 'x')},
      {repeat(han, 2) + "." + std::string(limit - 2, 'x'), (repeat(han, 2) + "." + std::string(limit, 'x')).substr(0, limit)},
      {std::string(limit - 4, 'c') + ".txt", std::string(limit - 4, 'c') + ".txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string header = "Content-Disposition: attachment; filename=\"" + c.name + "\"\r\n";
    std::wstring name = FileNameFromDisposition(header);
    EXPECT_EQ(Unicode2Utf8(name), c.shortened);
    EXPECT_LE(Unicode2Utf8(name).size(), limit);
  }
  // From the address too: a short address of long characters.
  std::string url = "http://host/";
  for (int i = 0; i < 100; ++i) url += "%E5%9B%BE";
  EXPECT_EQ(Unicode2Utf8(FileNameFromUrl(url + ".png")), repeat(han, (limit - 4) / 3) + ".png");
}

}  // namespace
