// Wide text handed out to callers the two ways the system calls do it.
#pragma once

#include <cwchar>
#include <string>

#include "win32/folders.h"
#include "win32/types.h"

namespace win32_detail {

// Into the caller's buffer of `size` characters, zeros inside the text
// included: the length without the terminator when it fits, else the size
// needed with it (nothing written).
inline DWORD CopyToBuffer(const std::wstring& text, DWORD size, LPWSTR buffer) {
  if (!buffer || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  std::wmemcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

// A zero-terminated copy in task memory (CoTaskMemFree); null when out of memory.
inline wchar_t* CoTaskCopy(const std::wstring& text) {
  auto* out = static_cast<wchar_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (out) std::wmemcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace win32_detail
