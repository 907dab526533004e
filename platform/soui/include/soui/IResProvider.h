// Resources addressed by type and name (matched in any case).
#pragma once

#include <cstddef>
#include <string>

#include "soui/IObjRef.h"
#include "win32/types.h"

namespace SOUI {

struct IResProvider : IObjRef {
  virtual BOOL HasResource(LPCWSTR type, LPCWSTR name) = 0;
  // 0 when the resource is missing (or empty).
  virtual size_t GetRawBufferSize(LPCWSTR type, LPCWSTR name) = 0;
  // Copies the bytes; FALSE when missing or size is too small.
  virtual BOOL GetRawBuffer(LPCWSTR type, LPCWSTR name, LPVOID buffer, size_t size) = 0;
};

// Splits "type:name" at the first ':'; without one the type is defaultType.
void SplitResName(LPCWSTR text, LPCWSTR defaultType, std::wstring& type, std::wstring& name);

}  // namespace SOUI
