// The engine module over a private X server, with the GLib loop pumped by
// the test until a condition holds (or a generous deadline passes).
#pragma once

#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "../support/xvfb.h"
#include "wke/WkeLoader.h"
#include "ViewPixel.h"

class EngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One server and one engine for the whole process: GTK keeps its display.
    if (x_ || !test_x11::Installed(test_x11::kXvfb)) return;
    x_ = std::make_unique<test_x11::XvfbDisplay>();
    // No accessibility bus to look for on the private server.
    setenv("NO_AT_BRIDGE", "1", 1);
    if (x_->Start("1024x768x24")) {
      const std::string module = WKE_MODULE;
      loaded_ = LoadWebEngineModule(std::wstring(module.begin(), module.end()).c_str());
    }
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

  // Runs the loop until done() holds; false when 20 seconds pass first
  // (a safety net for a dead web process, never a measure of speed).
  static bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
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

 public:
  static uint32_t Pixel(wkeWebView view, int x, int y) { return ViewPixel(view, x, y); }

 protected:
  static inline std::unique_ptr<test_x11::XvfbDisplay> x_;  // stops at exit
  static inline bool loaded_ = false;
  std::vector<wkeWebView> views_;
};

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
