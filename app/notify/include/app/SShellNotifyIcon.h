// "shellnotifyicon": while it exists, an icon in the notification area. It
// cycles through its icons as an animation on request, restores the main
// window on a left click and shows its menu on a right click; its message
// window (CShellNotifyHwnd2) receives the icon's callback messages.
//   <shellnotifyicon ico="ICON_A:16;ICON_B:16" tip="text" menu="SMENU:menu_tray"
//                    deficoidx="0" startframe="1" duration="200"/>
#pragma once

#include <string>
#include <vector>

#include "app/NotifyCommands.h"
#include "soui/SWnd.h"
#include "win32/windows.h"

namespace SOUI {

class SHostWnd;
class SMenuBase;
class CShellNotifyHwnd2;

// The icon's callback message, its id and the animation's timer.
constexpr UINT WM_TRAY_NOTIFY = 0x472;
constexpr UINT kTrayIconId = 100;
constexpr UINT kTrayAnimationTimer = 8;

enum TrayMenuKind { kTrayMenuClassic = 0, kTrayMenuEx = 1, kTrayMenuNone = 2 };

class SShellNotifyIcon : public SWindow {
  SOUI_CLASS_NAME_EX(SShellNotifyIcon, SWindow, L"shellnotifyicon", Window)
 public:
  SShellNotifyIcon() = default;
  ~SShellNotifyIcon() override;

  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  // After the attributes: makes the message window and adds the icon; the
  // result is that of the add.
  BOOL CreateChildren(pugi::xml_node node) override;
  // The control draws nothing.
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  // Stops the animation, removes the icon, destroys the icons and closes the message window.
  void OnFinalRelease() override;
  // The tree that holds the control is going, and with it the host window
  // the message window hands clicks and commands to.
  void OnDestroy() override;

  void InitNotifyData(HWND hwnd, HICON icon, LPCWSTR tip = nullptr);
  BOOL Show();
  BOOL Hide();
  // S_OK when at least one icon loaded, else S_FALSE; the old icons go first.
  HRESULT SetIcons(LPCWSTR refs);
  // An empty text changes nothing (S_FALSE); at run time the shown tip changes too.
  HRESULT SetTip(LPCWSTR text, BOOL loading);
  bool SetMenu(LPCWSTR ref);
  void SetIconIndex(int index);
  void StartAnimation();
  void StopAnimation();
  void NextFrame();
  void ShowMenu();

  int GetIconCount() const { return static_cast<int>(icons_.size()); }
  HICON GetIcon(int i) const { return i >= 0 && i < GetIconCount() ? icons_[i] : nullptr; }
  int GetIconIndex() const { return iconIndex_; }
  int GetStartFrame() const { return startFrame_; }
  int GetDuration() const { return duration_; }
  bool IsAnimating() const { return animating_; }
  int GetMenuKind() const { return menuKind_; }
  const std::wstring& GetTip() const { return tip_; }
  const NOTIFYICONDATAW& GetNotifyData() const { return notifyData_; }
  CShellNotifyHwnd2* GetMsgWnd() const { return msgWnd_; }
  // The message window went away on its own: the icon, keyed by that window,
  // and its animation go with it.
  void OnMsgWndGone();

 protected:
  // Runs a loaded menu at the screen point, owned by `owner` (tests record instead).
  virtual void TrackMenu(SMenuBase& menu, POINT pt, HWND owner);
  HWND MsgHwnd() const;
  void DestroyIcons();
  // The icon shown when no animation runs: icons[iconIndex] (index 0 when
  // the index is outside the icons), or the program's icon when there are none.
  HICON StillIcon();
  BOOL Notify(DWORD message);

  std::vector<HICON> icons_;
  std::wstring tip_;
  std::wstring menu_;
  int menuKind_ = kTrayMenuNone;
  NOTIFYICONDATAW notifyData_{};
  CShellNotifyHwnd2* msgWnd_ = nullptr;
  int iconIndex_ = 0;
  int frame_ = 0;
  int startFrame_ = 1;
  int duration_ = 200;
  bool animating_ = false;
  HICON logo_ = nullptr;  // the program's icon when the control has none of its own
};

// The hidden message-only window that receives the icon's messages and hands
// them to the host window that holds the icon. It deletes itself when destroyed.
class CShellNotifyHwnd2 {
 public:
  CShellNotifyHwnd2(SHostWnd* owner, SShellNotifyIcon* icon);
  // Registers "TaskbarCreated", makes the window, and registers it with the
  // modal-dialog stack so that it is disabled while a dialog is open.
  HWND Create();
  virtual BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // Clicks on the icon; nothing while a modal dialog is open.
  void OnTrayNotify(LPARAM mouseMsg);
  void DetachIcon() { icon_ = nullptr; }
  // The host window is going: nothing more is handed to it.
  void DetachOwner() { owner_ = nullptr; }
  HWND m_hWnd = nullptr;

 protected:
  virtual ~CShellNotifyHwnd2() = default;
  virtual void OnFinalMessage(HWND hwnd);
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  SHostWnd* owner_;
  SShellNotifyIcon* icon_;
  UINT taskbarCreatedMsg_ = 0;
};

}  // namespace SOUI
