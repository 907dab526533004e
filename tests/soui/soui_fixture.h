// A toolkit application over the test resources, and a container that stands
// in for a host window.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "soui/SApp.h"
#include "soui/SResProviderPE.h"
#include "soui/SwndContainerImpl.h"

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
    SOUI::IRenderFactory* rf = nullptr;
    SOUI::CreateRenderFactory(&rf);
    app = new SOUI::SApplication(rf, nullptr);
    rf->Release();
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
};

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
