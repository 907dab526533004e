#include "soui/SResProviderPE.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "soui/SAttrParse.h"
#include "soui/SCompiledRes.h"

namespace SOUI {
namespace {

struct CompiledTables {
  std::mutex lock;
  std::vector<std::pair<const SCompiledResource*, size_t>> tables;
};

CompiledTables& Tables() {
  static CompiledTables t;
  return t;
}

const SCompiledResource* FindCompiled(LPCWSTR type, LPCWSTR name) {
  if (!type || !name) return nullptr;
  auto& t = Tables();
  std::lock_guard<std::mutex> guard(t.lock);
  for (const auto& [table, count] : t.tables)
    for (size_t i = 0; i < count; ++i)
      if (EqualNoCase(table[i].type, type) && EqualNoCase(table[i].name, name)) return &table[i];
  return nullptr;
}

}  // namespace

void RegisterCompiledResources(const SCompiledResource* table, size_t count) {
  auto& t = Tables();
  std::lock_guard<std::mutex> guard(t.lock);
  t.tables.emplace_back(table, count);
}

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

BOOL SResProviderPE::Init(HINSTANCE, LPARAM) {
  ready_ = true;
  return TRUE;
}

BOOL SResProviderPE::HasResource(LPCWSTR type, LPCWSTR name) {
  return ready_ && FindCompiled(type, name) != nullptr;
}

size_t SResProviderPE::GetRawBufferSize(LPCWSTR type, LPCWSTR name) {
  const SCompiledResource* res = ready_ ? FindCompiled(type, name) : nullptr;
  return res ? res->size : 0;
}

BOOL SResProviderPE::GetRawBuffer(LPCWSTR type, LPCWSTR name, LPVOID buffer, size_t size) {
  const SCompiledResource* res = ready_ ? FindCompiled(type, name) : nullptr;
  if (!res || size < res->size || (!buffer && res->size)) return FALSE;
  if (res->size) std::memcpy(buffer, res->data, res->size);
  return TRUE;
}

}  // namespace SOUI
