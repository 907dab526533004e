// A toolkit application over memory resources (the program's icon, three
// frame icons, menus of each kind) on the headless driver, with a host
// window class that records what the tray hands it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/ModalDlgStack.h"
#include "app/SShellNotifyIcon.h"
#include "foundation/MainWnd.h"
#include "soui/SHostWnd.h"
#include "soui/controls/SMenu.h"
#include "win32/drivers.h"
#include "../app/AppTestSupport.h"
#include "../support/soui_test_app.h"
#include "../support/test_window_class.h"

// The host of the icon: records commands and tray messages, and takes the
// tray messages itself when asked to.
class RecordingHost : public SOUI::SHostWnd {
 public:
  explicit RecordingHost(LPCWSTR layout) : SOUI::SHostWnd(layout) {}
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                            DWORD id = 0) override {
    if (uMsg == WM_COMMAND || uMsg == SOUI::WM_TRAY_NOTIFY) {
      seen.push_back(std::to_wstring(uMsg) + L" " + std::to_wstring(wParam) + L" " + std::to_wstring(lParam));
      if (uMsg == WM_COMMAND || takeTray) return TRUE;
    }
    return SOUI::SHostWnd::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, id);
  }
  std::vector<std::wstring> seen;
  bool takeTray = false;

  // A host that went is filled with a pattern before its memory goes back, so
  // that a late use of it fails in every build, not only under the sanitizers.
  static void operator delete(void* p, std::size_t size) {
    std::memset(p, 0xA5, size);
    ::operator delete(p);
  }
};

// The icon with its menu recorded instead of run.
class RecordingIcon : public SOUI::SShellNotifyIcon {
 public:
  std::vector<std::wstring> menus;  // one line per menu shown: "id text|id text"

 protected:
  void TrackMenu(SOUI::SMenuBase& menu, POINT, HWND owner) override {
    std::wstring line;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
      const SOUI::SMenuItemInfo* item = menu.GetItemInfo(i);
      if (!line.empty()) line += L"|";
      line += std::to_wstring(item->id) + L" " + item->text;
    }
    menus.push_back(line);
    EXPECT_EQ(owner, GetMsgWnd() ? GetMsgWnd()->m_hWnd : nullptr);
  }
};

// A modal dialog as the stack sees one.
class FakeDialog : public IDlgRecall {
 public:
  int Recall() override { return 100; }
  HWND GetHwnd() override { return nullptr; }
};

class NotifyFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Win32StartHeadlessDriver();
    RegisterTestWindowClass(L"TrayTestMain", ::DefWindowProcW);
  }

  void SetUp() override {
    app = std::make_unique<TestSouiApp>();
    (*app)->RegisterWindowClass<RecordingIcon>();
    std::ifstream in(std::string(LUMIVEX_SOURCE_DIR) + "/resources/uires/ICON/ICON_LOGO.ico", std::ios::binary);
    const std::vector<uint8_t> ico((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(ico.empty());
    for (const wchar_t* name : {L"ICON_LOGO", L"ICON_A", L"ICON_B", L"ICON_C"}) app->Mem()->Add(L"ICON", name, ico);
    app->Mem()->Put(L"SMENU", L"menu_classic", "<menu><item id=\"7\">项</item></menu>");
    app->Mem()->Put(L"SMENU", L"menu_ex", "<menuRoot/>");
    app->Mem()->Put(L"SMENU", L"menu_item", "<menuItem/>");
    app->Mem()->Put(L"SMENU", L"menu_bad", "<popup/>");
    // A main window for the tray to bring back.
    main = ::CreateWindowExW(0, L"TrayTestMain", L"main", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    SetMainWndHandle(main);
  }
  void TearDown() override {
    if (host) host->DestroyWindow();
    apptest::PumpPending();
    host.reset();
    apptest::PumpPending();
    SetMainWndHandle(nullptr);
    ::DestroyWindow(main);
    app.reset();
  }
  // A host whose layout holds one icon element with these attributes.
  RecordingIcon* MakeIcon(const std::string& attrs) {
    if (host) {
      host->DestroyWindow();
      apptest::PumpPending();
    }
    const std::wstring layout = L"xml_tray" + std::to_wstring(++layouts_);
    app->Mem()->Put(L"LAYOUT", layout,
                    "<SOUI width=\"100\" height=\"100\"><root><shellnotifyicon name=\"tray\" " + attrs +
                        "/></root></SOUI>");
    host = std::make_unique<RecordingHost>((L"LAYOUT:" + layout).c_str());
    EXPECT_NE(nullptr, host->Create(nullptr));
    return host->FindChildByName2<RecordingIcon>(L"tray");
  }
  HWND MsgHwnd(RecordingIcon* icon) { return icon && icon->GetMsgWnd() ? icon->GetMsgWnd()->m_hWnd : nullptr; }

  std::unique_ptr<TestSouiApp> app;
  std::unique_ptr<RecordingHost> host;
  HWND main = nullptr;

 private:
  int layouts_ = 0;
};
