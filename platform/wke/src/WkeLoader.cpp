#include "wke/WkeLoader.h"
#include "wke/wke_testing.h"

#include <string>

#include "win32/modules.h"
#include "win32/msgbox.h"

namespace wke {

#define WKE_DEFINE_POINTER(name) FN_##name name = nullptr;
WKE_FUNCTIONS(WKE_DEFINE_POINTER)
#undef WKE_DEFINE_POINTER

namespace {

// FARPROC stands for any export; going through void (*)() says so to the compiler.
template <typename Fn>
Fn As(FARPROC proc) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

struct Slot {
  const char* name;
  void (*store)(FARPROC proc);
};

#define WKE_SLOT(name) {#name, [](FARPROC proc) { name = As<FN_##name>(proc); }},
const Slot kSlots[] = {WKE_FUNCTIONS(WKE_SLOT)};
#undef WKE_SLOT

// Looks name up; a missing export is reported, once per name, and gives null.
FARPROC Resolve(HMODULE module, const char* name) {
  FARPROC proc = GetProcAddress(module, name);
  if (!proc) {
    const std::string narrow(name);
    MessageBoxW(nullptr, L"wke api not found", std::wstring(narrow.begin(), narrow.end()).c_str(), MB_OK);
  }
  return proc;
}

}  // namespace

int FunctionCount() { return static_cast<int>(sizeof(kSlots) / sizeof(kSlots[0])); }

}  // namespace wke

bool LoadWebEngineModule(LPCWSTR module) {
  HMODULE engine = LoadLibraryW(module);
  if (!engine) return false;
  // An engine without its start-up call is still resolved; callers check each pointer.
  if (auto init = wke::As<FN_wkeInitializeEx>(wke::Resolve(engine, "wkeInitializeEx"))) init(nullptr);
  for (const wke::Slot& slot : wke::kSlots) slot.store(wke::Resolve(engine, slot.name));
  // The module stays loaded until the process ends.
  return true;
}

bool LoadWebEngine() { return LoadWebEngineModule(L"node.dll"); }

void ShutdownWebEngine() {
  if (wke::wkeShutdown) wke::wkeShutdown();
}
