// The engine module over a private X server, with the GLib loop pumped by
// the test until a condition holds (or a generous deadline passes).
#pragma once

#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "EngineOnDisplay.h"
#include "win32/modules.h"
#include "wke/WkeLoader.h"
#include "ViewPixel.h"

class EngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One server and one engine for the whole process: GTK keeps its display.
    if (home_ || !test_x11::Installed(test_x11::kXvfb)) return;
    // A home of our own, read once by GLib: whatever the engine would write
    // there (a download) is seen here, never in the user's home.
    home_ = std::make_unique<TempDir>();
    std::filesystem::create_directories(home_->path() + "/config");
    std::filesystem::create_directories(home_->path() + "/Downloads");
    home_->Write("config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    setenv("HOME", home_->path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_->path() + "/config").c_str(), 1);
    loaded_ = LoadEngineOnSharedDisplay();
  }

  void SetUp() override {
    if (!loaded_) GTEST_SKIP() << "no Xvfb or no engine module";
  }

  void TearDown() override {
    for (wkeWebView view : views_) wke::wkeDestroyWebView(view);
  }

  // A view of the given size loading url, destroyed with the test.
  wkeWebView Open(const std::string& url, int width, int height) {
    wkeWebView view = wke::wkeCreateWebView();
    EXPECT_NE(view, nullptr);
    if (!view) return nullptr;
    views_.push_back(view);
    wke::wkeResize(view, width, height);
    wke::wkeLoadURL(view, url.c_str());
    return view;
  }

  void Close(wkeWebView view) {
    std::erase(views_, view);
    wke::wkeDestroyWebView(view);
  }

  // Runs the loop until done() holds; false when two minutes pass first (a
  // safety net for a dead web process, far above any real wait on a loaded
  // machine; never a measure of speed).
 public:
  static bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    guint tick = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool ok = true;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) {
        ok = false;
        break;
      }
      g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(tick);
    return ok;
  }

  static uint32_t Pixel(wkeWebView view, int x, int y) { return ViewPixel(view, x, y); }

  // The engine's load state, beyond the calls the program makes.
  static bool LoadFailed(wkeWebView view) {
    auto fn = Export<bool (*)(wkeWebView)>("wkeIsLoadingFailed");
    return fn && fn(view);
  }
  static bool LoadCompleted(wkeWebView view) {
    auto fn = Export<bool (*)(wkeWebView)>("wkeIsLoadingCompleted");
    return fn && fn(view);
  }
  template <typename Fn>
  static Fn Export(const char* name) {
    const std::string module = WKE_MODULE;
    HMODULE engine = LoadLibraryW(std::wstring(module.begin(), module.end()).c_str());
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(engine, name)));
    EXPECT_NE(fn, nullptr) << name;
    return fn;
  }

 protected:
  static inline std::unique_ptr<TempDir> home_;
  static inline bool loaded_ = false;
  std::vector<wkeWebView> views_;
};

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
