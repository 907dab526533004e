/*
 * Produces hex MD5 digests of narrow text, of wide text taken through the ANSI code page, and of
 * files. It also compares two files by their digests.
 */
#include "foundation/Md5Text.h"

#include "foundation/Md5.h"
#include "foundation/TextConvert.h"
#include "win32/files.h"

namespace {

std::string Hex(const unsigned char digest[16], bool lowerCase) {
  char out[260];
  Md5ToHex(digest, out, lowerCase ? 1 : 0);
  return out;
}

// File names reach the file system as UTF-8.
bool FileDigest(const std::wstring& path, unsigned char digest[16]) {
  return Md5File(WidePathToNative(path.c_str()).c_str(), digest);
}

}  // namespace

std::string GetStringMd5(const std::string& text, bool lowerCase) {
  unsigned char digest[16];
  Md5String(text.c_str(), digest);
  return Hex(digest, lowerCase);
}

std::wstring GetWideStringMd5(const std::wstring& text, bool lowerCase) {
  return Acsi2WideByte(GetStringMd5(WideByte2Acsi(text), lowerCase));
}

std::wstring GetFileMd5(const std::wstring& path) {
  // FileDigest's result is ignored. The zeroed digest keeps the returned text defined even when
  // the file cannot be read.
  unsigned char digest[16] = {};
  FileDigest(path, digest);
  return Acsi2WideByte(Hex(digest, true));
}

bool CompareFileMd5(const std::wstring& a, const std::wstring& b) {
  // A missing or unreadable file makes the comparison false, even when both paths are missing.
  if (!PathFileExistsW(a.c_str()) || !PathFileExistsW(b.c_str())) return false;
  unsigned char da[16], db[16];
  if (!FileDigest(a, da) || !FileDigest(b, db)) return false;
  return Hex(da, true) == Hex(db, true);
}
