// The resources compiled into the running executable (see soui_add_resources).
#pragma once

#include "soui/IResProvider.h"

namespace SOUI {

class SResProviderPE : public TObjRefImpl<IResProvider> {
 public:
  // The module handle names the executable; only the running one is known.
  BOOL Init(HINSTANCE instance, LPARAM reserved);
  BOOL HasResource(LPCWSTR type, LPCWSTR name) override;
  size_t GetRawBufferSize(LPCWSTR type, LPCWSTR name) override;
  BOOL GetRawBuffer(LPCWSTR type, LPCWSTR name, LPVOID buffer, size_t size) override;

 private:
  bool ready_ = false;
};

// A provider over a folder laid out as <folder>/<TYPE>/<NAME>.<ext>.
class SResProviderFiles : public TObjRefImpl<IResProvider> {
 public:
  BOOL Init(LPCWSTR folder);
  BOOL HasResource(LPCWSTR type, LPCWSTR name) override;
  size_t GetRawBufferSize(LPCWSTR type, LPCWSTR name) override;
  BOOL GetRawBuffer(LPCWSTR type, LPCWSTR name, LPVOID buffer, size_t size) override;

 private:
  std::string FindFile(LPCWSTR type, LPCWSTR name) const;
  std::string folder_;
};

}  // namespace SOUI
