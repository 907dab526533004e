// A toolkit application over this folder's resources with the stock
// controls registered, and a container standing in for a host window.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "soui/SApp.h"
#include "soui/SResProviderPE.h"
#include "soui/SwndContainerImpl.h"
#include "soui/controls/SStockControls.h"

// Serves posted and sent messages (and due timers) until nothing is left.
inline void Pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

class ControlsContainer : public SOUI::SwndContainerImpl {
 public:
  BOOL OnFireEvent(SOUI::EventArgs& evt) override {
    events.push_back(std::to_wstring(evt.GetID()) + L":" + (evt.nameFrom ? evt.nameFrom : L""));
    return TRUE;
  }
  BOOL SetSwndTimer(SOUI::SWND swnd, UINT id, UINT) override {
    timers.push_back({swnd, id});
    return TRUE;
  }
  void KillSwndTimer(SOUI::SWND swnd, UINT id) override {
    std::erase_if(timers, [&](const std::pair<SOUI::SWND, UINT>& t) { return t.first == swnd && t.second == id; });
  }
  std::vector<std::wstring> events;
  std::vector<std::pair<SOUI::SWND, UINT>> timers;
};

class ControlsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SOUI::IRenderFactory* rf = nullptr;
    SOUI::CreateRenderFactory(&rf);
    app = new SOUI::SApplication(rf, nullptr);
    rf->Release();
    SOUI::RegisterStockControls(app->GetFactoryMgr());
    auto* pe = new SOUI::SResProviderPE();
    pe->Init(nullptr, 0);
    app->AddResProvider(pe, L"uidef:xml_init");
    pe->Release();
    root = new SOUI::SWindow();
    container.SetRoot(root);
    root->Release();
  }
  void TearDown() override {
    container.SetRoot(nullptr);
    delete app;
  }
  void Load(const wchar_t* layout, RECT rc) {
    pugi::xml_document doc;
    ASSERT_TRUE(app->LoadXmlDocument(doc, layout, L"LAYOUT"));
    ASSERT_TRUE(root->CreateChildren(doc.child("include")));
    root->Move(rc);
    container.UpdateLayout();
  }
  template <class T = SOUI::SWindow>
  T* Find(const wchar_t* name) {
    SOUI::SWindow* w = root->FindChildByName(name);
    EXPECT_NE(nullptr, w) << std::wstring(name).size();
    return static_cast<T*>(w);
  }
  static LPARAM Pt(int x, int y) { return MAKELPARAM(x, y); }
  // A click at a point: move, press, release.
  void Click(int x, int y, WPARAM keys = 0) {
    container.DoFrameEvent(WM_MOUSEMOVE, keys, Pt(x, y));
    container.DoFrameEvent(WM_LBUTTONDOWN, keys | MK_LBUTTON, Pt(x, y));
    container.DoFrameEvent(WM_LBUTTONUP, keys, Pt(x, y));
  }
  void ClickCentre(SOUI::SWindow* w) {
    RECT rc = w->GetWindowRect();
    Click((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
  size_t CountEvents(const std::wstring& e) const {
    size_t n = 0;
    for (const auto& x : container.events) n += x == e;
    return n;
  }

  SOUI::SApplication* app = nullptr;
  SOUI::SWindow* root = nullptr;
  ControlsContainer container;
};

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
