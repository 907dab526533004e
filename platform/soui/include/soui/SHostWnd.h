// SHostWnd: a native top-level window (class "SOUIHOST") that holds a tree of
// toolkit windows loaded from a layout:
//   <SOUI title="..." width=".." height=".." minsize="w,h" resize="1"
//         appMainWnd="1" translucent="1" toolWindow="1" topmost="1"
//         bigIcon="ICON_LOGO:32" smallIcon="ICON_LOGO:16" margin="10,10,10,10">
// "margin" is the see-through shadow border of a translucent window: it never
// takes input for the content, and on a resizable window it is the resize grip.
//     <root ...> children </root>
//   </SOUI>
#pragma once

#include <memory>
#include <string>

#include "soui/SHostMsgMap.h"
#include "soui/SwndContainerImpl.h"

namespace SOUI {

class SToolTipCtrl;

struct SHostWndAttr {
  std::wstring title;
  int width = 0, height = 0;
  SIZE minSize{0, 0};
  bool resizable = false;
  bool appMainWnd = false;
  bool translucent = false;
  bool toolWindow = false;  // no taskbar entry
  bool topmost = false;     // keep above others
  std::wstring bigIcon, smallIcon;  // "ICON_LOGO:32": resource ICON:ICON_LOGO at 32 pixels
  RECT margin{0, 0, 0, 0};
  void Load(pugi::xml_node soui);
};

class SHostWnd : public SwndContainerImpl {
 public:
  // layout: "LAYOUT:XML_MAINWND" (type defaults to LAYOUT); empty: no layout.
  explicit SHostWnd(LPCWSTR layout = nullptr);
  ~SHostWnd() override;

  // Creates the native window (hidden) and its tree of windows. parent owns it.
  HWND Create(HWND parent = nullptr, int x = 0, int y = 0, int cx = 0, int cy = 0);
  HWND m_hWnd = nullptr;

  BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
  // Centres over the owner when it is visible, else on the work area.
  BOOL CenterWindow(HWND center = nullptr);
  BOOL MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE) { return ::MoveWindow(m_hWnd, x, y, cx, cy, repaint); }
  BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
  }
  BOOL DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }
  BOOL IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return ::SendMessageW(m_hWnd, msg, wParam, lParam); }
  BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return ::PostMessageW(m_hWnd, msg, wParam, lParam); }
  RECT GetClientRect() const;
  RECT GetWindowRect() const;
  HWND GetHostHwnd() override { return m_hWnd; }

  // The tree: finds search under the root.
  SWindow* FindChildByName(LPCWSTR name, int depth = -1) { return GetRoot()->FindChildByName(name, depth); }
  SWindow* FindChildByID(int id, int depth = -1) { return GetRoot()->FindChildByID(id, depth); }
  template <class T>
  T* FindChildByName2(LPCWSTR name, int depth = -1) {
    return GetRoot()->FindChildByName2<T>(name, depth);
  }
  const SHostWndAttr& GetHostAttr() const { return attr_; }
  // The tip window, made when the pointer first moves over the host; popups
  // and tool windows have none.
  SToolTipCtrl* GetToolTip() const { return tooltip_.get(); }
  LPCWSTR GetLayoutName() const { return layout_.c_str(); }

  // The message map of the native window; other windows may call it too.
  virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                    DWORD dwMsgMapID = 0);
  BOOL IsMsgHandled() const { return msgHandled_; }
  void SetMsgHandled(BOOL handled) { msgHandled_ = handled; }

  // Events no window subscriber took arrive here.
  BOOL OnFireEvent(EventArgs& evt) override { return _HandleEvent(&evt); }

  // ISwndContainer, served by the native window.
  BOOL SetSwndTimer(SWND swnd, UINT id, UINT elapseMs) override;
  void KillSwndTimer(SWND swnd, UINT id) override;
  BOOL RegisterTimelineHandler(ITimelineHandler* handler) override;
  BOOL UnregisterTimelineHandler(ITimelineHandler* handler) override;
  void OnRelayoutRequested() override;

  // The window procedure of the "SOUIHOST" class.
  static LRESULT CALLBACK HostWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

 protected:
  // The event-map slot; EVENT_MAP_BEGIN ... EVENT_MAP_END2 fill it.
  virtual BOOL _HandleEvent(EventArgs* evt) { return FALSE; }
  // After the last message of the native window.
  virtual void OnFinalMessage(HWND hwnd) {}
  void OnDirty(const RECT& rc) override;
  void OnCaptureChanged(bool captured) override;

  int OnCreate(LPCREATESTRUCTW cs);
  void OnPaint();
  void OnSize(int cx, int cy);
  void OnDestroy();
  LRESULT OnMouseEvent(UINT msg, WPARAM wParam, LPARAM lParam);
  // Resize edges of a resizable window, the shadow border, else the content.
  LRESULT OnNcHitTest(POINT screen);
  // Over the content: the cursor the window under the pointer names.
  BOOL OnSetCursor();
  void LoadIcons();
  void DestroyIcons();

  std::wstring layout_;
  SHostWndAttr attr_;
  // Presses the button whose accelerator the key is; true when one took it.
  bool TranslateAccelerator(UINT msg, WPARAM vk);

  HICON icons_[2] = {nullptr, nullptr};  // ICON_SMALL, ICON_BIG; ours until the window is gone
  BOOL msgHandled_ = FALSE;
  bool trackingLeave_ = false;
  std::unique_ptr<SToolTipCtrl> tooltip_;
  UINT modifiers_ = 0;  // MK_CONTROL, MK_SHIFT, ALT_MODIFIER held now
};

}  // namespace SOUI
