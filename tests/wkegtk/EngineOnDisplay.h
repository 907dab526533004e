// The web engine module loaded on the test program's shared private X server.
// WKE_MODULE (the module's path) comes from the test target.
#pragma once

#include <stdlib.h>

#include <string>

#include "../support/xvfb.h"
#include "wke/WkeLoader.h"

// True once the engine is loaded; false where Xvfb is missing or did not
// start, or the module would not load. Loads at most once per process.
inline bool LoadEngineOnSharedDisplay() {
  static const bool loaded = [] {
    if (!test_x11::Installed(test_x11::kXvfb)) return false;
    setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus on the private server
    if (!test_x11::StartSharedDisplay()) return false;
    const std::string module = WKE_MODULE;
    return LoadWebEngineModule(std::wstring(module.begin(), module.end()).c_str());
  }();
  return loaded;
}
