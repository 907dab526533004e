// Resources compiled into an executable by soui_add_resources(); each such
// executable registers its table before main runs. Modules export theirs.
#pragma once

#include <cstddef>

namespace SOUI {

struct SCompiledResource {
  const wchar_t* type;
  const wchar_t* name;
  const unsigned char* data;
  size_t size;
};

void RegisterCompiledResources(const SCompiledResource* table, size_t count);

// A module built with soui_add_resources(<target> <folder> EXPORTED) registers
// nothing; it exports its table under this name for SResProviderPE::Init.
inline constexpr char kCompiledResourcesExport[] = "SouiCompiledResources";
typedef const SCompiledResource* (*CompiledResourcesProc)(size_t* count);

struct SCompiledResourceRegistrar {
  SCompiledResourceRegistrar(const SCompiledResource* table, size_t count) {
    RegisterCompiledResources(table, count);
  }
};

}  // namespace SOUI
