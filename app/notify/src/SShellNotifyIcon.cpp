/*
 * Implements the tray-icon control and its message window. Attributes fill in the icons, tip, menu
 * and animation settings. CreateChildren then makes the message-only CShellNotifyHwnd2 and adds
 * the icon through notifyData_, the single record every Shell_NotifyIcon call uses; the record
 * counts as set up once its cbSize is kNotifyIconDataSize. The message window's timer drives
 * NextFrame, clicks and commands go to the host first, and TaskbarCreated adds the icon again. On
 * teardown the control detaches and posts WM_CLOSE; the window deletes itself at WM_NCDESTROY.
 */
#include "app/SShellNotifyIcon.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "app/ModalDlgStack.h"
#include "foundation/MainWnd.h"
#include "foundation/ProgramSystem.h"
#include "soui/SApp.h"
#include "soui/SAttrParse.h"
#include "soui/SHostWnd.h"
#include "soui/controls/SMenu.h"

namespace SOUI {

namespace {

constexpr int kDefaultIconSize = 16;

// "NAME", "NAME:size" or "ICON:NAME:size".
HICON LoadIconRef(std::wstring ref) {
  // For "ICON:ICON_A:32" the prefix is dropped (matched case-insensitively) and the digits after
  // the last colon set the size, giving name ICON_A and size 32. A bare name gets 16, a tail that
  // is not all digits ("A:x1") stays part of the name, and a size of 0 is raised to 1.
  SApplication* app = SApplication::getSingletonPtr();
  if (!app) return nullptr;
  ref = Trim(ref);
  if (ref.size() > 5 && EqualNoCase(ref.substr(0, 5).c_str(), L"ICON:")) ref = ref.substr(5);
  int size = kDefaultIconSize;
  const size_t colon = ref.rfind(L':');
  if (colon != std::wstring::npos) {
    const std::wstring digits = ref.substr(colon + 1);
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), iswdigit)) {
      size = std::max(1, ParseInt(digits.c_str()));
      ref = ref.substr(0, colon);
    }
  }
  // An empty name, including one from an all-blank ref, loads nothing.
  return ref.empty() ? nullptr : app->LoadIcon(ref.c_str(), size);
}

// "SMENU:name" as (type, name); a bare name is of type SMENU.
void SplitRef(const std::wstring& ref, std::wstring& type, std::wstring& name) {
  // Splits at the first colon, so "SMENU:menu_tray" gives type SMENU and name menu_tray.
  const size_t colon = ref.find(L':');
  type = colon == std::wstring::npos ? L"SMENU" : ref.substr(0, colon);
  name = colon == std::wstring::npos ? ref : ref.substr(colon + 1);
}

// The tip, cut to what the notification data holds.
void CopyTip(NOTIFYICONDATAW& data, const wchar_t* text) {
  // At most the field's size less one characters are copied and the last slot is always set to the
  // terminator, so a long tip is cut short and never left unterminated.
  std::wcsncpy(data.szTip, text, std::size(data.szTip) - 1);
  data.szTip[std::size(data.szTip) - 1] = L'\0';
}

}  // namespace

SShellNotifyIcon::~SShellNotifyIcon() { DestroyIcons(); }

void SShellNotifyIcon::DestroyIcons() {
  for (HICON icon : icons_) ::DestroyIcon(icon);
  icons_.clear();
  // The fallback program icon is owned here too.
  if (logo_) ::DestroyIcon(logo_);
  logo_ = nullptr;
}

HWND SShellNotifyIcon::MsgHwnd() const { return msgWnd_ ? msgWnd_->m_hWnd : nullptr; }

BOOL SShellNotifyIcon::Notify(DWORD message) { return ::Shell_NotifyIconW(message, &notifyData_); }

HRESULT SShellNotifyIcon::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  if (EqualNoCase(name, L"ico")) return AfterAttribute(name, value, loading, SetIcons(value));
  if (EqualNoCase(name, L"tip")) return AfterAttribute(name, value, loading, SetTip(value, loading));
  // A menu that loads reports S_FALSE; one that does not reports E_FAIL.
  if (EqualNoCase(name, L"menu")) return AfterAttribute(name, value, loading, SetMenu(value) ? S_FALSE : E_FAIL);
  if (EqualNoCase(name, L"deficoidx")) {
    // The index is not range-checked here; StillIcon puts an out-of-range index back to 0.
    iconIndex_ = ParseInt(value);
    return AfterAttribute(name, value, loading, S_FALSE);
  }
  if (EqualNoCase(name, L"startframe")) {
    // A negative first frame would index before the icons.
    const int frame = ParseInt(value);
    if (frame < 0) return AfterAttribute(name, value, loading, E_FAIL);
    startFrame_ = frame;
    return AfterAttribute(name, value, loading, S_FALSE);
  }
  if (EqualNoCase(name, L"duration")) {
    // A negative duration is used as 0 when the animation starts.
    duration_ = ParseInt(value);
    return AfterAttribute(name, value, loading, S_FALSE);
  }
  return SWindow::SetAttribute(name, value, loading);
}

HRESULT SShellNotifyIcon::SetIcons(LPCWSTR refs) {
  std::vector<HICON> old;
  // The old icons are kept until the record points at a new one, and only then destroyed.
  old.swap(icons_);
  std::wstring all = refs ? refs : L"";
  size_t pos = 0;
  // The <= bound also reads the piece after the last semicolon, so "A;B" gives A and B, and an
  // empty list gives one empty piece that loads nothing.
  while (pos <= all.size()) {
    size_t semi = all.find(L';', pos);
    if (semi == std::wstring::npos) semi = all.size();
    if (HICON icon = LoadIconRef(all.substr(pos, semi - pos))) icons_.push_back(icon);
    pos = semi + 1;
  }
  // The record must never name an icon that is destroyed: the next change or
  // a restarted notification area would show it blank.
  if (notifyData_.cbSize == kNotifyIconDataSize) {
    // NIF_INFO is cleared so the modify carries no balloon text.
    notifyData_.uFlags = (notifyData_.uFlags | NIF_ICON) & ~static_cast<UINT>(NIF_INFO);
    notifyData_.hIcon = StillIcon();
    Notify(NIM_MODIFY);
  }
  for (HICON icon : old) ::DestroyIcon(icon);
  return icons_.empty() ? S_FALSE : S_OK;
}

HICON SShellNotifyIcon::StillIcon() {
  // With two icons, an index of 5 falls back to 0.
  if (iconIndex_ < 0 || iconIndex_ >= GetIconCount()) iconIndex_ = 0;
  if (HICON icon = GetIcon(iconIndex_)) return icon;
  // ICON_LOGO is loaded once and kept in logo_ for later calls.
  if (!logo_)
    if (SApplication* app = SApplication::getSingletonPtr()) logo_ = app->LoadIcon(L"ICON_LOGO", 16);
  return logo_;
}

HRESULT SShellNotifyIcon::SetTip(LPCWSTR text, BOOL loading) {
  if (!text || !*text) return S_FALSE;
  tip_ = text;
  // While loading, only tip_ is kept; InitNotifyData copies it into the record later.
  if (!loading) {
    notifyData_.uFlags = (notifyData_.uFlags | NIF_TIP) & ~static_cast<UINT>(NIF_INFO);
    CopyTip(notifyData_, tip_.c_str());
    Notify(NIM_MODIFY);
  }
  return S_OK;
}

bool SShellNotifyIcon::SetMenu(LPCWSTR ref) {
  SApplication* app = SApplication::getSingletonPtr();
  if (!app || !ref || !*ref) return false;
  std::wstring type, name;
  SplitRef(ref, type, name);
  pugi::xml_document doc;
  // A document that does not load leaves the kind and menu_ as they were.
  if (!app->LoadXmlDocument(doc, name.c_str(), type.c_str())) return false;
  const std::string root = doc.document_element().name();
  // The root element picks the menu kind. An unknown root sets the kind to none, still reports
  // success and keeps the previous menu_.
  if (root == "menu") {
    menuKind_ = kTrayMenuClassic;
  } else if (root == "menuRoot" || root == "menuItem") {
    menuKind_ = kTrayMenuEx;
  } else {
    menuKind_ = kTrayMenuNone;
    return true;
  }
  menu_ = ref;
  return true;
}

void SShellNotifyIcon::InitNotifyData(HWND hwnd, HICON icon, LPCWSTR tip) {
  // The whole record is reset, so nothing from an earlier icon remains.
  notifyData_ = NOTIFYICONDATAW{};
  notifyData_.cbSize = kNotifyIconDataSize;
  notifyData_.hWnd = hwnd;
  notifyData_.uID = kTrayIconId;
  notifyData_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  notifyData_.uCallbackMessage = WM_TRAY_NOTIFY;
  notifyData_.hIcon = icon;
  CopyTip(notifyData_, tip ? tip : tip_.c_str());
}

BOOL SShellNotifyIcon::CreateChildren(pugi::xml_node node) {
  SWindow::CreateChildren(node);
  // The message window is made only once. If it fails, msgWnd_ stays null and the record gets a
  // null window.
  if (!msgWnd_) {
    // The cast gives null when the container is not a host window, and the message window then
    // hands nothing on.
    auto* host = dynamic_cast<SHostWnd*>(GetContainer());
    msgWnd_ = new CShellNotifyHwnd2(host, this);
    if (!msgWnd_->Create()) msgWnd_ = nullptr;  // a window that failed deletes itself
  }
  InitNotifyData(MsgHwnd(), StillIcon());
  return Notify(NIM_ADD);
}

BOOL SShellNotifyIcon::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_PAINT || msg == WM_NCPAINT) {
    result = 0;
    return TRUE;
  }
  if (msg == WM_ERASEBKGND) {
    // A result of 1 reports the background as erased.
    result = 1;
    return TRUE;
  }
  return SWindow::ProcessSwndMessage(msg, wParam, lParam, result);
}

void SShellNotifyIcon::OnFinalRelease() {
  // The icon is removed before its icons are destroyed. Both detaches keep later messages away
  // from this control and its host. Because WM_CLOSE is only posted, the window goes later without
  // calling OnMsgWndGone.
  if (msgWnd_) {
    // The animation ends first: no tick may reach icons that are going.
    if (animating_) {
      animating_ = false;
      ::KillTimer(MsgHwnd(), kTrayAnimationTimer);
    }
    Notify(NIM_DELETE);
    DestroyIcons();
    msgWnd_->DetachIcon();
    msgWnd_->DetachOwner();
    ::PostMessageW(MsgHwnd(), WM_CLOSE, 0, 0);
    msgWnd_ = nullptr;
  }
  SWindow::OnFinalRelease();
}

void SShellNotifyIcon::OnDestroy() {
  // The icon stays attached; only the host is dropped.
  if (msgWnd_) msgWnd_->DetachOwner();
  SWindow::OnDestroy();
}

void SShellNotifyIcon::OnMsgWndGone() {
  // Its timer went with the window.
  animating_ = false;
  // Deleting is skipped when the record was never set up.
  if (notifyData_.cbSize == kNotifyIconDataSize) Notify(NIM_DELETE);
  msgWnd_ = nullptr;
}

BOOL SShellNotifyIcon::Show() { return notifyData_.cbSize == kNotifyIconDataSize ? Notify(NIM_ADD) : FALSE; }

BOOL SShellNotifyIcon::Hide() { return Notify(NIM_DELETE); }

void SShellNotifyIcon::SetIconIndex(int index) {
  // Indexes outside the icons are ignored.
  if (index < 0 || index >= GetIconCount()) return;
  iconIndex_ = index;
  if (animating_) return;  // the new still icon shows when the animation stops
  notifyData_.uFlags = (notifyData_.uFlags | NIF_ICON) & ~static_cast<UINT>(NIF_INFO);
  notifyData_.hIcon = icons_[index];
  Notify(NIM_MODIFY);
}

void SShellNotifyIcon::StartAnimation() {
  // At least startFrame_ + 2 icons are needed; with startFrame 1, three icons animate frames 1 and
  // 2. The shown icon first changes at the first tick, not here.
  if (!msgWnd_ || GetIconCount() <= startFrame_ + 1) return;
  frame_ = startFrame_;
  notifyData_.uFlags = (notifyData_.uFlags | NIF_ICON) & ~static_cast<UINT>(NIF_INFO);
  ::SetTimer(MsgHwnd(), kTrayAnimationTimer, static_cast<UINT>(std::max(0, duration_)), nullptr);
  animating_ = true;
}

void SShellNotifyIcon::NextFrame() {
  // With three icons and startFrame 1, frame 1 shows icons[1] and frame 2 shows icons[2]; frame 3
  // is past the end and wraps to 1. Frames before startFrame_ never show during the animation.
  int i = frame_;
  if (i < 0 || i >= GetIconCount()) i = startFrame_;
  if (i < 0 || i >= GetIconCount()) return;
  frame_ = i + 1;
  notifyData_.hIcon = icons_[i];
  Notify(NIM_MODIFY);
}

void SShellNotifyIcon::StopAnimation() {
  frame_ = 0;
  if (msgWnd_ && animating_) {
    animating_ = false;
    ::KillTimer(MsgHwnd(), kTrayAnimationTimer);
  }
  // When the still index names no icon, the last shown frame stays.
  if (HICON still = GetIcon(iconIndex_)) {
    notifyData_.hIcon = still;
    Notify(NIM_MODIFY);
  }
}

void SShellNotifyIcon::TrackMenu(SMenuBase& menu, POINT pt, HWND owner) {
  menu.TrackPopupMenu(0, pt.x, pt.y, owner, nullptr, 100);
}

void SShellNotifyIcon::ShowMenu() {
  if (menuKind_ == kTrayMenuClassic) {
    SMenu menu;
    if (!menu.LoadMenu(menu_.c_str())) return;
    POINT pt{0, 0};
    ::GetCursorPos(&pt);
    ::SetForegroundWindow(MsgHwnd());
    // The message window is made foreground just before tracking, as Windows needs for a
    // notification-area menu to close on a click elsewhere.
    TrackMenu(menu, pt, MsgHwnd());
  } else if (menuKind_ == kTrayMenuEx) {
    SMenuEx menu;
    if (!menu.LoadMenu(menu_.c_str())) return;
    POINT pt{0, 0};
    ::GetCursorPos(&pt);
    const bool mainShown = ::IsWindowVisible(GetMainWndHandle()) != FALSE;
    // Two items are appended, and the first one's text follows whether the main window is visible.
    // Both come back as WM_COMMAND to the message window, which hands them to the host.
    menu.InsertMenu(static_cast<UINT>(-1), MF_BYPOSITION, ID_SHOW_MAIN, mainShown ? L"隐藏主窗口" : L"打开主界面");
    menu.InsertMenu(static_cast<UINT>(-1), MF_BYPOSITION, ID_APP_EXIT, L"退出程序");
    ::SetForegroundWindow(MsgHwnd());
    TrackMenu(menu, pt, MsgHwnd());
  }
}

// ---------------------------------------------------------------- message window

namespace {
constexpr wchar_t kMsgWndClass[] = L"ShellNotifyHwnd2";
}

CShellNotifyHwnd2::CShellNotifyHwnd2(SHostWnd* owner, SShellNotifyIcon* icon) : owner_(owner), icon_(icon) {}

HWND CShellNotifyHwnd2::Create() {
  // The class is registered once per process; if that fails, every later Create fails too.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WndProc;
    wc.lpszClassName = kMsgWndClass;
    return ::RegisterClassExW(&wc) != 0;
  }();
  taskbarCreatedMsg_ = ::RegisterWindowMessageW(L"TaskbarCreated");
  // A message-only window; this is passed as the creation parameter so WndProc can pick it up.
  HWND hwnd = registered ? ::CreateWindowExW(0, kMsgWndClass, L"shell_nofity_msg_windows", 0, 0, 0, 0, 0,
                                             HWND_MESSAGE, nullptr, nullptr, this)
                         : nullptr;
  if (!hwnd) {
    // On failure the object deletes itself, so the caller must drop its pointer.
    delete this;
    return nullptr;
  }
  CModalDlgStack::Instance()->AddOwner(hwnd);
  return hwnd;
}

LRESULT CALLBACK CShellNotifyHwnd2::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE ties the window to its object; messages before it go to the default procedure.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<CShellNotifyHwnd2*>(cs->lpCreateParams);
    self->m_hWnd = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<CShellNotifyHwnd2*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  LRESULT result = 0;
  if (!self->ProcessWindowMessage(hwnd, msg, wParam, lParam, result)) result = ::DefWindowProcW(hwnd, msg, wParam, lParam);
  // The link is cut before OnFinalMessage deletes the object, so no later message can reach it.
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->OnFinalMessage(hwnd);
  }
  return result;
}

BOOL CShellNotifyHwnd2::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  // A failed registration leaves 0, which this test never matches.
  if (taskbarCreatedMsg_ && msg == taskbarCreatedMsg_) {
    // The notification area came back: the icon is added again.
    if (icon_ && icon_->GetNotifyData().cbSize == kNotifyIconDataSize) result = icon_->Show();
    return TRUE;
  }
  switch (msg) {
    case WM_TIMER:
      if (wParam == kTrayAnimationTimer && icon_) icon_->NextFrame();
      return TRUE;
    case WM_CLOSE:
      // The window leaves the modal stack and is enabled again, since the stack may have disabled
      // it, before it is destroyed.
      CModalDlgStack::Instance()->RemoveOwner(hwnd);
      ::EnableWindow(hwnd, TRUE);
      ::DestroyWindow(hwnd);
      return TRUE;
    case WM_TRAY_NOTIFY:
    case WM_COMMAND:
      // The host gets the first look. An unhandled tray message goes to OnTrayNotify, and an
      // unhandled command to the default procedure.
      if (owner_ && owner_->m_hWnd && owner_->ProcessWindowMessage(owner_->m_hWnd, msg, wParam, lParam, result, 0))
        return TRUE;
      if (msg == WM_TRAY_NOTIFY) {
        OnTrayNotify(lParam);
        result = 0;
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void CShellNotifyHwnd2::OnTrayNotify(LPARAM mouseMsg) {
  if (!CModalDlgStack::Instance()->IsEmpty()) return;
  // lParam carries the mouse message: the left button restores the main window and the right
  // button opens the menu.
  if (mouseMsg == WM_LBUTTONDOWN) {
    if (HWND main = GetMainWndHandle()) RestoreAndActivateWindow(main);
  } else if (mouseMsg == WM_RBUTTONDOWN) {
    if (icon_) icon_->ShowMenu();
  }
}

void CShellNotifyHwnd2::OnFinalMessage(HWND) {
  // A control that has already detached is not told.
  if (icon_) icon_->OnMsgWndGone();
  delete this;
}

}  // namespace SOUI
