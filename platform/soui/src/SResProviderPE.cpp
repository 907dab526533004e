/*
 * Provides resources from tables of SCompiledResource entries. Given a module, Init looks up that
 * module's exported table function, keeps its own reference to the module and stores the table it
 * returns. Without a module, lookups go to a process-wide list of tables added through
 * RegisterCompiledResources, guarded by a mutex. SplitResName separates "type:name" text for
 * callers.
 */
#include "soui/SResProviderPE.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "soui/SAttrParse.h"
#include "soui/SCompiledRes.h"
#include "win32/files.h"
#include "win32/modules.h"

namespace SOUI {
namespace {

// Each pair is a table pointer and its entry count. Tables are not copied, so their arrays must
// outlive every lookup.
struct CompiledTables {
  std::mutex lock;
  std::vector<std::pair<const SCompiledResource*, size_t>> tables;
};

CompiledTables& Tables() {
  // A function-local static is created on first use, so registration from other translation units
  // does not depend on their initialisation order.
  static CompiledTables t;
  return t;
}

// Linear, case-insensitive on both type and name; the first match wins.
const SCompiledResource* FindIn(const SCompiledResource* table, size_t count, LPCWSTR type, LPCWSTR name) {
  for (size_t i = 0; i < count; ++i)
    if (EqualNoCase(table[i].type, type) && EqualNoCase(table[i].name, name)) return &table[i];
  return nullptr;
}

const SCompiledResource* FindCompiled(LPCWSTR type, LPCWSTR name) {
  auto& t = Tables();
  std::lock_guard<std::mutex> guard(t.lock);
  // Tables are searched in registration order, so an earlier table wins on a duplicate name.
  for (const auto& [table, count] : t.tables)
    if (const SCompiledResource* res = FindIn(table, count, type, name)) return res;
  return nullptr;
}

}  // namespace

void RegisterCompiledResources(const SCompiledResource* table, size_t count) {
  auto& t = Tables();
  std::lock_guard<std::mutex> guard(t.lock);
  t.tables.emplace_back(table, count);
}

// Example: "skin:btn" gives type "skin" and name "btn". "btn" with defaultType "img" gives "img"
// and "btn". Only the first colon splits, so "a:b:c" gives "a" and "b:c".
void SplitResName(LPCWSTR text, LPCWSTR defaultType, std::wstring& type, std::wstring& name) {
  std::wstring all = text ? text : L"";
  size_t colon = all.find(L':');
  if (colon == std::wstring::npos) {
    type = defaultType ? defaultType : L"";
    name = all;
  } else {
    type = all.substr(0, colon);
    name = all.substr(colon + 1);
  }
}

SResProviderPE::~SResProviderPE() { Reset(); }

// Init calls this first, so initialising again frees the previous module reference.
void SResProviderPE::Reset() {
  if (module_) ::FreeLibrary(module_);
  module_ = nullptr;
  table_ = nullptr;
  count_ = 0;
  ready_ = false;
}

BOOL SResProviderPE::Init(HINSTANCE instance, LPARAM) {
  Reset();
  // A null instance selects the registered tables.
  if (!instance) {
    ready_ = true;
    return TRUE;
  }
  HMODULE module = reinterpret_cast<HMODULE>(instance);
  // Through the generic function pointer type: a direct cast between
  // unrelated function types draws a warning.
  auto proc = reinterpret_cast<CompiledResourcesProc>(
      reinterpret_cast<void (*)()>(::GetProcAddress(module, kCompiledResourcesExport)));
  // A module without the export fails, and ready_ stays false because Reset already ran.
  if (!proc) return FALSE;
  // Our own reference: start-up frees its handle once the system resources are loaded.
  wchar_t path[4096];
  // GetModuleFileNameW returns the buffer size when the path is truncated, so only n < 4096 is
  // trusted.
  const DWORD n = ::GetModuleFileNameW(module, path, 4096);
  HMODULE hold = n > 0 && n < 4096 ? ::LoadLibraryW(path) : nullptr;
  if (!hold) return FALSE;
  size_t count = 0;
  const SCompiledResource* table = proc(&count);
  // A null table is accepted only with a zero count, as an empty table.
  if (!table && count) {
    ::FreeLibrary(hold);
    return FALSE;
  }
  module_ = hold;
  table_ = table;
  count_ = count;
  ready_ = true;
  return TRUE;
}

const SCompiledResource* SResProviderPE::Find(LPCWSTR type, LPCWSTR name) const {
  if (!ready_ || !type || !name) return nullptr;
  // module_ is set only when Init got a module; otherwise the shared registry is searched.
  return module_ ? FindIn(table_, count_, type, name) : FindCompiled(type, name);
}

BOOL SResProviderPE::HasResource(LPCWSTR type, LPCWSTR name) { return Find(type, name) != nullptr; }

size_t SResProviderPE::GetRawBufferSize(LPCWSTR type, LPCWSTR name) {
  const SCompiledResource* res = Find(type, name);
  return res ? res->size : 0;
}

BOOL SResProviderPE::GetRawBuffer(LPCWSTR type, LPCWSTR name, LPVOID buffer, size_t size) {
  const SCompiledResource* res = Find(type, name);
  // A null buffer is allowed only for a zero-size resource.
  if (!res || size < res->size || (!buffer && res->size)) return FALSE;
  if (res->size) std::memcpy(buffer, res->data, res->size);
  return TRUE;
}

}  // namespace SOUI
