// The toolkit test fixture (application over this binary's resources, a
// container standing in for a host window) with helpers for the controls.
#pragma once

#include <string>

#include "../soui/soui_fixture.h"

class ControlsFixture : public SouiFixture {
 protected:
  // Loads layout children into the root, lays them out at rc.
  void Load(const wchar_t* layout, RECT rc) {
    SouiFixture::Load(layout, rc);
    container.UpdateLayout();
  }
  template <class T = SOUI::SWindow>
  T* Find(const wchar_t* name) {
    SOUI::SWindow* w = root->FindChildByName(name);
    EXPECT_NE(nullptr, w) << std::wstring(name).size();
    return static_cast<T*>(w);
  }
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
};
