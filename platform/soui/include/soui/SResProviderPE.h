// The resources compiled into the running executable (see soui_add_resources).
#pragma once

#include "soui/IResProvider.h"
#include "soui/SCompiledRes.h"
#include "win32/types.h"

namespace SOUI {

// The resources compiled into a module: the running executable's (null handle),
// or those a loaded module exports (see SCompiledRes.h).
class SResProviderPE : public TObjRefImpl<IResProvider> {
 public:
  SResProviderPE() = default;
  ~SResProviderPE() override;
  // FALSE, and nothing is served, for a module that exports no resources.
  // The provider keeps the module loaded while it lives, so the caller may
  // free its own handle once the resources are taken.
  BOOL Init(HINSTANCE instance, LPARAM reserved);
  BOOL HasResource(LPCWSTR type, LPCWSTR name) override;
  size_t GetRawBufferSize(LPCWSTR type, LPCWSTR name) override;
  BOOL GetRawBuffer(LPCWSTR type, LPCWSTR name, LPVOID buffer, size_t size) override;

 private:
  const SCompiledResource* Find(LPCWSTR type, LPCWSTR name) const;
  void Reset();

  bool ready_ = false;
  HMODULE module_ = nullptr;  // our own hold on a module, null for the executable
  const SCompiledResource* table_ = nullptr;
  size_t count_ = 0;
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
