// The local file name of a download: from the Content-Disposition header or
// from the address, always one name and never a way out of the folder.
#include <gtest/gtest.h>

#include <string>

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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(FileNameFromUrl(c.url), c.name);
  }
}

}  // namespace
