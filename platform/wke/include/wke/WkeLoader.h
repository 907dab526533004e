// The process-wide web-engine function table and its loader. Every call into
// the engine goes through these pointers; each stays null until the loader
// resolves it, and a caller that finds the one it needs null does not call.
#pragma once

#include "wke/wke.h"

namespace wke {

#define WKE_DECLARE_POINTER(name) extern FN_##name name;
WKE_FUNCTIONS(WKE_DECLARE_POINTER)
#undef WKE_DECLARE_POINTER

}  // namespace wke

// Loads the engine module "node.dll" once at start-up, starts the engine and
// fills the table. False, silently and with the table untouched, when the
// module cannot be loaded. A function the module lacks is reported in a
// message box captioned with its name and stays null.
bool LoadWebEngine();
// The same for a module of another name (or an absolute path).
bool LoadWebEngineModule(LPCWSTR module);
// Shuts the engine down through the table (nothing when it was never loaded).
void ShutdownWebEngine();

// Loads the engine for its lifetime.
class WkeEngineHolder {
 public:
  WkeEngineHolder() : loaded_(LoadWebEngine()) {}
  ~WkeEngineHolder() { ShutdownWebEngine(); }
  WkeEngineHolder(const WkeEngineHolder&) = delete;
  WkeEngineHolder& operator=(const WkeEngineHolder&) = delete;
  bool IsLoaded() const { return loaded_; }

 private:
  bool loaded_;
};
