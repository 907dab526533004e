// A toolkit application over the test resources, and a container that stands
// in for a host window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "../support/soui_test_app.h"
#include "soui/IBitmap.h"
#include "soui/SwndContainerImpl.h"

// Serves posted and sent messages (and due timers) until nothing is left.
inline void Pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// Mean absolute difference per channel over a region of two 32-bit pictures
// (each row `stride` bytes on).
inline double RegionDiff(const uint8_t* a, int strideA, const uint8_t* b, int strideB, RECT r) {
  double sum = 0;
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left * 4; x < r.right * 4; ++x, ++n)
      sum += std::abs(int(a[static_cast<size_t>(y) * strideA + x]) - int(b[static_cast<size_t>(y) * strideB + x]));
  return n ? sum / n : 0;
}

inline double RegionDiff(SOUI::IBitmap* a, SOUI::IBitmap* b, RECT r) {
  return RegionDiff(static_cast<const uint8_t*>(a->GetPixelBits()), a->Stride(),
                    static_cast<const uint8_t*>(b->GetPixelBits()), b->Stride(), r);
}

class TestContainer : public SOUI::SwndContainerImpl {
 public:
  BOOL OnFireEvent(SOUI::EventArgs& evt) override {
    events.push_back(std::to_wstring(evt.GetID()) + L":" + evt.nameFrom);
    return TRUE;
  }
  std::vector<std::wstring> events;
};

class SouiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app = testApp_.emplace(true).Get();
    root = new SOUI::SWindow();
    container.SetRoot(root);
    root->Release();
  }
  void TearDown() override {
    container.SetRoot(nullptr);
    testApp_.reset();
  }
  // Loads layout children into the root and lays out the root at rc.
  void Load(const wchar_t* layout, RECT rc) {
    pugi::xml_document doc;
    ASSERT_TRUE(app->LoadXmlDocument(doc, layout, L"LAYOUT"));
    ASSERT_TRUE(root->CreateChildren(doc.child("include")));
    root->Move(rc);
  }
  RECT Rect(const wchar_t* name) {
    SOUI::SWindow* w = root->FindChildByName(name);
    EXPECT_NE(nullptr, w) << name;
    return w ? w->GetWindowRect() : RECT{-1, -1, -1, -1};
  }
  static LPARAM Pt(int x, int y) { return MAKELPARAM(x, y); }

  SOUI::SApplication* app = nullptr;
  SOUI::SWindow* root = nullptr;
  TestContainer container;

 private:
  std::optional<TestSouiApp> testApp_;
};

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
