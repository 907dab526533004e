/*
 * Serves resources from a folder tree. The type names a subfolder and the resource name names a
 * file inside it, both matched without regard to case; the file's extension is ignored. Every
 * query rescans the directories, so added or removed files show up without calling Init again.
 * Init only stores the folder and checks that it opens.
 */
#include <dirent.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "ImageDecoder.h"
#include "WideText.h"
#include "win32/files.h"
#include "soui/SAttrParse.h"
#include "soui/SResProviderPE.h"

namespace SOUI {
namespace {

// Entry of dir whose name (or, for files, name without extension) matches key in any case.
std::string MatchEntry(const std::string& dir, const std::wstring& key, bool stem) {
  std::string found;
  DIR* d = opendir(dir.c_str());
  if (!d) return found;
  while (dirent* e = readdir(d)) {
    std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    std::string base = entry;
    // For "logo.png" the base becomes "logo". A leading dot, as in ".hidden", is kept because the
    // test requires dot > 0.
    if (stem) {
      size_t dot = base.rfind('.');
      if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
    }
    if (EqualNoCase(Utf8ToWide(base).c_str(), key.c_str())) {
      // The first match in readdir order wins. That order is unspecified, so names differing only
      // by case or extension give no fixed result.
      found = dir + "/" + entry;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

BOOL SResProviderFiles::Init(LPCWSTR folder) {
  if (!folder) return FALSE;
  folder_ = WideToUtf8(folder);
  DIR* d = opendir(folder_.c_str());
  if (!d) return FALSE;
  closedir(d);
  return TRUE;
}

std::string SResProviderFiles::FindFile(LPCWSTR type, LPCWSTR name) const {
  if (!type || !name || folder_.empty()) return {};
  // Type folders must match whole names; only the resource name drops its extension.
  std::string typeDir = MatchEntry(folder_, type, false);
  return typeDir.empty() ? std::string() : MatchEntry(typeDir, name, true);
}

BOOL SResProviderFiles::HasResource(LPCWSTR type, LPCWSTR name) { return !FindFile(type, name).empty(); }

size_t SResProviderFiles::GetRawBufferSize(LPCWSTR type, LPCWSTR name) {
  std::string path = FindFile(type, name);
  if (path.empty()) return 0;
  // Opening at the end makes tellg return the file size; a file that cannot be opened reports 0.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return in ? static_cast<size_t>(in.tellg()) : 0;
}

BOOL SResProviderFiles::GetRawBuffer(LPCWSTR type, LPCWSTR name, LPVOID buffer, size_t size) {
  std::string path = FindFile(type, name);
  std::vector<uint8_t> bytes;
  // Fails when the buffer is smaller than the file. A larger buffer is accepted and its extra
  // bytes are left untouched. The file is read again here, so its size can differ from an earlier
  // GetRawBufferSize.
  if (path.empty() || !ReadRegularFile(path.c_str(), bytes) || size < bytes.size()) return FALSE;
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  return TRUE;
}

}  // namespace SOUI
