// Reaching the stand-in web engine (tests/controls_wke/FakeEngine.cpp) from a
// test, and a browser recorder on the path for the advertising module.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "test_support.h"
#include "win32/modules.h"
#include "wke/wke.h"

namespace fakewke {

inline std::wstring Wide(const char* text) { return std::wstring(text, text + std::strlen(text)); }

// An export of the engine module at `path` (FAKE_WKE_FULL in the tests).
template <typename Fn>
Fn Export(const char* path, const char* name) {
  HMODULE engine = LoadLibraryW(Wide(path).c_str());
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(engine, name)));
}
inline std::string Log(const char* path) { return Export<const char* (*)()>(path, "fakeWkeLog")(); }
inline void ClearLog(const char* path) { Export<void (*)()>(path, "fakeWkeClearLog")(); }
// Forgets the views, callbacks and functions of the last test.
inline void Forget(const char* path) { Export<void (*)()>(path, "fakeWkeForget")(); }
// The page calls adClick with three texts; the native function's result.
inline jsValue PageCallsAdClick(const char* path, const WCHAR* a0, const WCHAR* a1, const WCHAR* a2) {
  return Export<jsValue (*)(const char*, const WCHAR*, const WCHAR*, const WCHAR*)>(path, "fakeWkeCallBound")(
      "adClick", a0, a1, a2);
}

}  // namespace fakewke

// "xdg-open" first on the path for one scope: it writes each address it is
// given on a line of its own.
class BrowserRecorder {
 public:
  BrowserRecorder() : file_(dir_.path() + "/opened.txt") {
    const std::string tool = dir_.Write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + file_ + "'\n");
    chmod(tool.c_str(), 0755);
    const char* old = std::getenv("PATH");
    path_.emplace("PATH", (dir_.path() + ":" + (old ? old : "/usr/bin:/bin")).c_str());
  }
  std::string Opened() const {
    std::ifstream in(file_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  TempDir dir_;
  std::string file_;
  std::optional<ScopedEnv> path_;
};
