// Resources compiled into an executable by soui_add_resources(); each such
// executable registers its table before main runs.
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

struct SCompiledResourceRegistrar {
  SCompiledResourceRegistrar(const SCompiledResource* table, size_t count) {
    RegisterCompiledResources(table, count);
  }
};

}  // namespace SOUI
