// Shared pieces of the shell's tests: a temporary data folder behind
// XDG_DATA_HOME, a recorder in place of the desktop launcher, files.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <chrono>
#include <thread>

#include "../support/test_support.h"
#include "win32/messages.h"
#include "win32/shell.h"
#include "win32/win32_testing.h"

namespace apptest {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points XDG_DATA_HOME (and XDG_RUNTIME_DIR) at a fresh folder for the test's life.
class TempDataHome {
 public:
  TempDataHome() {
    fs::create_directories(dataDir);
    fs::create_directories(root / "run");
  }
  void WriteConfig(const std::string& text = "") const { WriteFile(dataDir / "config.ini", text); }

 private:
  TempDir dir_;  // made first, removed last

 public:
  fs::path root{dir_.path()};
  fs::path dataDir = root / "data" / "Lumivex";

 private:
  ScopedEnv data_{"XDG_DATA_HOME", (root / "data").c_str()};
  ScopedEnv run_{"XDG_RUNTIME_DIR", (root / "run").c_str()};
};

// Records what the shell would start instead of starting it.
class LaunchRecorder {
 public:
  LaunchRecorder() {
    SetShellLauncher([this](const std::vector<std::string>& argv, const std::string&) {
      launches.push_back(argv);
      return true;
    });
  }
  ~LaunchRecorder() { SetShellLauncher(nullptr); }
  std::vector<std::vector<std::string>> launches;
};

// Serves what is queued for this thread now.
inline void PumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Serves this thread's messages until done() holds or a generous bound
// passes (workers send synchronously and wait for the UI thread).
template <class Pred>
bool PumpUntil(Pred done) {
  for (int i = 0; i < 2000 && !done(); ++i) {
    PumpPending();
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

}  // namespace apptest
