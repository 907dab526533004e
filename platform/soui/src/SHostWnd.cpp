/*
 * Binds a native top-level window to a tree of toolkit windows. Create reads host attributes from
 * the layout XML and picks window styles from them. It passes itself and the layout's root node as
 * create parameters. HostWndProc binds the object on the first WM_NCCREATE or WM_CREATE and routes
 * every message through ProcessWindowMessage. That method handles painting, sizing, hit-testing,
 * cursors, timers and input, passing mouse and key input to the tree. Toolkit timers and the
 * animation timeline share the native window's timers and are told apart by id; binding ends on
 * WM_NCDESTROY.
 */
#include "soui/SHostWnd.h"

#include <algorithm>

#include "WideText.h"
#include "soui/SApp.h"
#include "soui/SAttrParse.h"
#include "soui/controls/SCommonControls.h"
#include "soui/controls/SToolTip.h"
#include "win32/cairo_dc.h"

namespace SOUI {
namespace {

constexpr UINT_PTR kTimelineTimer = 1;
// The timeline ticks every 10 ms, but only while at least one handler is registered.
constexpr UINT kTimelineStepMs = 10;

// Window timers of toolkit windows: the window's handle above the low 16 bits.
UINT_PTR SwndTimerId(SWND swnd, UINT id) { return (static_cast<UINT_PTR>(swnd) << 16) | (id & 0xFFFF); }

// Without a shadow border a resizable window still resizes from its outer pixels.
constexpr int kResizeBand = 4;

// The system cursor a window's cursor name stands for; unknown names show the arrow.
LPCWSTR SystemCursorOf(const std::wstring& name) {
  // Names are matched case-insensitively, and "size" and "sizeall" give the same cursor.
  static const std::pair<LPCWSTR, LPCWSTR> kCursors[] = {
      {L"arrow", IDC_ARROW},       {L"hand", IDC_HAND},         {L"ibeam", IDC_IBEAM},
      {L"wait", IDC_WAIT},         {L"cross", IDC_CROSS},       {L"uparrow", IDC_UPARROW},
      {L"size", IDC_SIZEALL},      {L"sizeall", IDC_SIZEALL},   {L"sizenwse", IDC_SIZENWSE},
      {L"sizenesw", IDC_SIZENESW}, {L"sizewe", IDC_SIZEWE},     {L"sizens", IDC_SIZENS},
      {L"no", IDC_NO},             {L"help", IDC_HELP},         {L"appstarting", IDC_APPSTARTING},
  };
  for (const auto& [text, id] : kCursors)
    if (EqualNoCase(name.c_str(), text)) return id;
  return IDC_ARROW;
}

// "ICON_LOGO:32" -> resource name and size.
HICON LoadIconText(const std::wstring& text, int defaultSize) {
  SApplication* app = SApplication::getSingletonPtr();
  if (!app || text.empty()) return nullptr;
  const size_t colon = text.find(L':');
  const std::wstring name = text.substr(0, colon);
  // Without a colon the whole text is the name and defaultSize is used. A size that parses to 0 or
  // less, as in "ICON_LOGO:abc", also falls back to defaultSize.
  const int size = colon == std::wstring::npos ? defaultSize : ParseInt(text.substr(colon + 1).c_str());
  return app->LoadIcon(name.c_str(), size > 0 ? size : defaultSize);
}

}  // namespace

void SHostWndAttr::Load(pugi::xml_node soui) {
  SApplication* app = SApplication::getSingletonPtr();
  auto text = [&](const char* name) { return Utf8ToWide(soui.attribute(name).value()); };
  // With an application present, the title is passed through the UI definition's GetString.
  title = app ? app->GetUiDef().GetString(text("title").c_str()) : text("title");
  width = soui.attribute("width").as_int(0);
  height = soui.attribute("height").as_int(0);
  int min[2] = {0, 0};
  // "400,300" gives a 400 by 300 minimum. Missing parts stay 0, which WM_GETMINMAXINFO treats as
  // no limit.
  ParseIntList(text("minsize").c_str(), min, 2);
  minSize = SIZE{min[0], min[1]};
  // A missing attribute reads as empty text, which ParseBool turns into true, so the flags below
  // also require the attribute to be present.
  resizable = ParseBool(text("resize").c_str()) && soui.attribute("resize");
  appMainWnd = soui.attribute("appMainWnd") && ParseBool(text("appMainWnd").c_str());
  translucent = soui.attribute("translucent") && ParseBool(text("translucent").c_str());
  toolWindow = soui.attribute("toolWindow") && ParseBool(text("toolWindow").c_str());
  topmost = soui.attribute("topmost") && ParseBool(text("topmost").c_str());
  bigIcon = text("bigIcon");
  smallIcon = text("smallIcon");
  // A single value such as "8" sets all four margin edges to 8.
  margin = ParseRectEdges(text("margin").c_str());
}

SHostWnd::SHostWnd(LPCWSTR layout) : layout_(layout ? layout : L"") {
  SWindow* root = new SWindow();
  SetRoot(root);
  root->Release();
}

SHostWnd::~SHostWnd() {
  tooltip_.reset();
  // Still bound to this object, the window goes as DestroyWindow takes it:
  // WM_DESTROY tears the tree down (its windows let go of what they hold
  // outside it) before the tree is freed, and WM_NCDESTROY unbinds it.
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  // A window that outlives the call (another thread's) never reaches this object again.
  if (m_hWnd && ::IsWindow(m_hWnd)) ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
  // Icons are destroyed only after the window that displays them is gone.
  DestroyIcons();
}

void SHostWnd::LoadIcons() {
  // names is indexed by kind, using the fact that ICON_SMALL is 0 and ICON_BIG is 1; the default
  // sizes are 16 and 32 pixels.
  const std::wstring* names[2] = {&attr_.smallIcon, &attr_.bigIcon};
  for (int kind : {ICON_SMALL, ICON_BIG}) {
    HICON icon = LoadIconText(*names[kind], kind == ICON_BIG ? 32 : 16);
    // If loading fails, the window keeps whatever icon it already has.
    if (!icon) continue;
    ::SendMessageW(m_hWnd, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon));
    // The old icon is destroyed only after the window has switched to the new one.
    if (icons_[kind]) ::DestroyIcon(icons_[kind]);
    icons_[kind] = icon;
  }
}

void SHostWnd::DestroyIcons() {
  for (HICON& icon : icons_) {
    if (icon) ::DestroyIcon(icon);
    icon = nullptr;
  }
}

HWND SHostWnd::Create(HWND parent, int x, int y, int cx, int cy) {
  SApplication* app = SApplication::getSingletonPtr();
  if (!app || m_hWnd) return nullptr;
  DWORD style = WS_POPUP | WS_CLIPCHILDREN;
  DWORD exStyle = 0;
  pugi::xml_document doc;
  if (!layout_.empty()) {
    std::wstring type, name;
    SplitResName(layout_.c_str(), L"LAYOUT", type, name);
    // The layout type defaults to LAYOUT. If the document fails to load, attr_ keeps its defaults.
    if (app->LoadXmlDocument(doc, name.c_str(), type.c_str())) attr_.Load(doc.child("SOUI"));
  }
  if (attr_.resizable) style |= WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX;
  else style |= WS_MINIMIZEBOX;
  if (attr_.translucent) exStyle |= WS_EX_LAYERED;
  if (attr_.toolWindow) exStyle |= WS_EX_TOOLWINDOW;
  if (attr_.topmost) exStyle |= WS_EX_TOPMOST;
  // A size of 0 or less falls back to the layout's width and height.
  if (cx <= 0) cx = attr_.width;
  if (cy <= 0) cy = attr_.height;
  // The layout document stays alive until WM_CREATE has built the tree from it.
  pugi::xml_node rootNode = doc.child("SOUI").child("root");
  // params and rootNode live on this stack frame, which is enough because CreateWindowExW sends
  // WM_NCCREATE and WM_CREATE before it returns.
  std::pair<SHostWnd*, pugi::xml_node*> params{this, &rootNode};
  HWND hwnd = ::CreateWindowExW(exStyle, app->GetHostClassName(), attr_.title.c_str(), style, x, y, cx, cy, parent,
                                nullptr, app->GetInstance(), &params);
  return hwnd;
}

int SHostWnd::OnCreate(LPCREATESTRUCTW cs) {
  auto* params = static_cast<std::pair<SHostWnd*, pugi::xml_node*>*>(cs->lpCreateParams);
  SWindow* root = GetRoot();
  root->SetContainer(this);
  // Returning -1 from WM_CREATE makes CreateWindowExW fail.
  if (!root->InitFromXml(params ? *params->second : pugi::xml_node())) return -1;
  root->Move(GetClientRect());
  LoadIcons();
  if (attr_.topmost) ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return 0;
}

RECT SHostWnd::GetClientRect() const {
  RECT rc{0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
  return rc;
}

RECT SHostWnd::GetWindowRect() const {
  RECT rc{0, 0, 0, 0};
  if (m_hWnd) ::GetWindowRect(m_hWnd, &rc);
  return rc;
}

BOOL SHostWnd::CenterWindow(HWND center) {
  if (!m_hWnd) return FALSE;
  if (!center) center = ::GetWindow(m_hWnd, GW_OWNER);
  MONITORINFO mi{sizeof(MONITORINFO), {}, {}, 0};
  RECT area;
  // If the window to centre on is hidden, minimized or absent, this window is centred on its own
  // monitor's work area instead.
  if (center && ::IsWindowVisible(center) && !::IsIconic(center)) {
    ::GetWindowRect(center, &area);
    ::GetMonitorInfoW(::MonitorFromWindow(center, MONITOR_DEFAULTTONEAREST), &mi);
  } else {
    ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
    area = mi.rcWork;
  }
  const RECT me = GetWindowRect();
  const int w = me.right - me.left, h = me.bottom - me.top;
  // Example: an area 1920 wide starting at 0 and a window 800 wide give x = 560.
  int x = area.left + (area.right - area.left - w) / 2;
  int y = area.top + (area.bottom - area.top - h) / 2;
  // Centred over a window near the screen's edge, the window still stays on
  // the work area (its top-left corner wins when it is larger than the area).
  const RECT& work = mi.rcWork;
  // Example: a work area of 0..1920, a computed x of 1500 and a width of 800 give x = 1120. A
  // window 2000 wide gives -80, which is then raised to 0.
  x = std::max<int>(work.left, std::min<int>(x, work.right - w));
  y = std::max<int>(work.top, std::min<int>(y, work.bottom - h));
  return ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL SHostWnd::SetSwndTimer(SWND swnd, UINT id, UINT elapseMs) {
  return m_hWnd && ::SetTimer(m_hWnd, SwndTimerId(swnd, id), elapseMs, nullptr) != 0;
}

void SHostWnd::KillSwndTimer(SWND swnd, UINT id) {
  if (m_hWnd) ::KillTimer(m_hWnd, SwndTimerId(swnd, id));
}

BOOL SHostWnd::RegisterTimelineHandler(ITimelineHandler* handler) {
  if (!SwndContainerImpl::RegisterTimelineHandler(handler)) return FALSE;
  // The count already includes the new handler, so the timer starts only with the first one.
  if (GetTimelineHandlerCount() == 1 && m_hWnd) ::SetTimer(m_hWnd, kTimelineTimer, kTimelineStepMs, nullptr);
  return TRUE;
}

BOOL SHostWnd::UnregisterTimelineHandler(ITimelineHandler* handler) {
  if (!SwndContainerImpl::UnregisterTimelineHandler(handler)) return FALSE;
  if (GetTimelineHandlerCount() == 0 && m_hWnd) ::KillTimer(m_hWnd, kTimelineTimer);
  return TRUE;
}

void SHostWnd::OnRelayoutRequested() {
  SwndContainerImpl::OnRelayoutRequested();
  // The whole window is invalidated after a relayout; OnDirty invalidates only the changed
  // rectangle. FALSE means the background is not erased.
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void SHostWnd::OnDirty(const RECT& rc) {
  if (m_hWnd) ::InvalidateRect(m_hWnd, &rc, FALSE);
}

// Toolkit capture is mirrored onto native capture, and capture is released only if this window
// holds it.
void SHostWnd::OnCaptureChanged(bool captured) {
  if (!m_hWnd) return;
  if (captured)
    ::SetCapture(m_hWnd);
  else if (::GetCapture() == m_hWnd)
    ::ReleaseCapture();
}

void SHostWnd::OnPaint() {
  PAINTSTRUCT ps{};
  HDC hdc = ::BeginPaint(m_hWnd, &ps);
  cairo_t* cr = hdc ? GetWindowCairo(hdc) : nullptr;
  SApplication* app = SApplication::getSingletonPtr();
  IRenderTarget* rt = nullptr;
  const RECT client = GetClientRect();
  if (cr && app && app->GetRenderFactory() &&
      app->GetRenderFactory()->CreateRenderTargetForCairo(&rt, cr, SIZE{client.right, client.bottom})) {
    // Translucent windows start from nothing; others from the plain window colour.
    rt->FillSolidRect(ps.rcPaint, attr_.translucent ? RGBA(0, 0, 0, 0) : RGBA(255, 255, 255, 255));
    RedrawRegion(rt, ps.rcPaint);
    rt->Release();
  } else {
    // Even without a render target, the layout is brought up to date, and the dirty state is
    // cleared either way.
    UpdateLayout();
  }
  ClearDirty();
  ::EndPaint(m_hWnd, &ps);
}

void SHostWnd::OnSize(int cx, int cy) { GetRoot()->Move(RECT{0, 0, cx, cy}); }

void SHostWnd::OnDestroy() {
  tooltip_.reset();
  // The tree receives WM_DESTROY while the native window still exists.
  GetRoot()->SSendMessage(WM_DESTROY);
  if (attr_.appMainWnd) ::PostQuitMessage(1);
}

LRESULT SHostWnd::OnNcHitTest(POINT screen) {
  POINT pt = screen;
  ::ScreenToClient(m_hWnd, &pt);
  const RECT rc = GetClientRect();
  // Points outside the client area hit nothing.
  if (pt.x < rc.left || pt.y < rc.top || pt.x >= rc.right || pt.y >= rc.bottom) return HTNOWHERE;
  const RECT& m = attr_.margin;
  if (attr_.resizable && !::IsZoomed(m_hWnd) && !::IsIconic(m_hWnd)) {
    // Each resize band is the larger of the margin and 4. In a 400 by 300 window with zero
    // margins, the point (2,2) is both top and left and gives HTTOPLEFT, because corners are
    // checked before single edges.
    const bool left = pt.x < rc.left + std::max<LONG>(m.left, kResizeBand);
    const bool right = pt.x >= rc.right - std::max<LONG>(m.right, kResizeBand);
    const bool top = pt.y < rc.top + std::max<LONG>(m.top, kResizeBand);
    const bool bottom = pt.y >= rc.bottom - std::max<LONG>(m.bottom, kResizeBand);
    if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
  }
  // The shadow border shows through: no click there reaches the content.
  if (pt.x < rc.left + m.left || pt.y < rc.top + m.top || pt.x >= rc.right - m.right || pt.y >= rc.bottom - m.bottom)
    return HTNOWHERE;
  return HTCLIENT;
}

BOOL SHostWnd::OnSetCursor() {
  // The point of the input that asks, without a round trip to the window system.
  const DWORD pos = ::GetMessagePos();
  POINT pt{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
  ::ScreenToClient(m_hWnd, &pt);
  // The layout is brought up to date before hit-testing, so the cursor matches what is on screen.
  if (relayout_) UpdateLayout();
  // A captured window chooses the cursor even when the pointer is outside it.
  SWindow* target = capture_ ? SWindow::GetWindowFromSwnd(capture_) : nullptr;
  if (!target) target = GetRoot()->SwndFromPoint(pt);
  // The cursor name is reset to arrow, and only an enabled target can change it while handling
  // WM_SETCURSOR.
  SetCursorName(L"arrow");
  if (target && !target->IsDisabled(TRUE)) target->SSendMessage(WM_SETCURSOR, 0, MAKELPARAM(pt.x, pt.y));
  ::SetCursor(::LoadCursorW(nullptr, SystemCursorOf(GetCursorName())));
  return TRUE;
}

LRESULT SHostWnd::OnMouseEvent(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Leave tracking is requested once; WM_MOUSELEAVE turns it back on for the next move.
  if (msg == WM_MOUSEMOVE && !trackingLeave_) {
    TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    trackingLeave_ = ::TrackMouseEvent(&tme);
  } else if (msg == WM_MOUSELEAVE) {
    trackingLeave_ = false;
  }
  if (relayout_) UpdateLayout();
  if (msg == WM_MOUSEWHEEL || msg == WM_MOUSEHWHEEL) {
    // Wheels come with a screen point; the tree is hit-tested in client points.
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ScreenToClient(m_hWnd, &pt);
    lParam = MAKELPARAM(pt.x, pt.y);
  }
  const LRESULT result = DoFrameEvent(msg, wParam, lParam);
  // The tooltip is created on the first mouse move, never for tool windows, and retried on later
  // moves if creation fails.
  if (!tooltip_ && msg == WM_MOUSEMOVE && !attr_.toolWindow && m_hWnd) {
    auto tip = std::make_unique<SToolTipCtrl>();
    if (tip->CreateTip(m_hWnd)) tooltip_ = std::move(tip);
  }
  if (tooltip_) tooltip_->RelayMessage(*this, m_hWnd, msg, lParam);
  return result;
}

bool SHostWnd::TranslateAccelerator(UINT msg, WPARAM vk) {
  const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
  if (!down && msg != WM_KEYUP && msg != WM_SYSKEYUP) return false;
  // Modifier state as the keys come; the window layer has no key-state query.
  const UINT bit = vk == VK_CONTROL ? MK_CONTROL : vk == VK_SHIFT ? MK_SHIFT : vk == VK_MENU ? ALT_MODIFIER : 0;
  if (bit) {
    modifiers_ = down ? (modifiers_ | bit) : (modifiers_ & ~bit);
    return false;
  }
  const UINT mods = modifiers_ | (msg == WM_SYSKEYDOWN ? ALT_MODIFIER : 0);
  return down && TranslateStockAccelerator(GetRoot(), static_cast<UINT>(vk), mods);
}

BOOL SHostWnd::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                    DWORD) {
  lResult = 0;
  switch (uMsg) {
    // A result of -1 from OnCreate aborts window creation.
    case WM_CREATE: lResult = OnCreate(reinterpret_cast<LPCREATESTRUCTW>(lParam)); return TRUE;
    case WM_PAINT: OnPaint(); return TRUE;
    // Erasing is reported as done, because painting fills the update area itself.
    case WM_ERASEBKGND: lResult = 1; return TRUE;
    case WM_SIZE: OnSize(LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_DESTROY: OnDestroy(); return TRUE;
    case WM_NCHITTEST: lResult = OnNcHitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return TRUE;
    case WM_SETCURSOR:
      // The frame's cursors (resize edges) are the window system's.
      if (LOWORD(lParam) != HTCLIENT) return FALSE;
      lResult = OnSetCursor();
      return TRUE;
    case WM_GETMINMAXINFO: {
      auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
      if (attr_.minSize.cx > 0) mmi->ptMinTrackSize.x = attr_.minSize.cx;
      if (attr_.minSize.cy > 0) mmi->ptMinTrackSize.y = attr_.minSize.cy;
      return TRUE;
    }
    case WM_TIMER:
      if (wParam == kTimelineTimer) {
        OnNextFrame();
      } else if (wParam >> 16) {
        OnSwndTimer(static_cast<SWND>(wParam >> 16), static_cast<UINT>(wParam & 0xFFFF));
      } else {
        return FALSE;
      }
      return TRUE;
    case WM_SHOWWINDOW:
      // The tree is told about the change, and DefWindowProc still handles the message afterwards.
      GetRoot()->SSendMessage(WM_SHOWWINDOW, wParam, ParentShow);
      return FALSE;
    case WM_SETFOCUS: return FALSE;
    case WM_KILLFOCUS:
      modifiers_ = 0;  // key-ups may go elsewhere now
      return FALSE;
    default: break;
  }
  // Messages not handled above are offered as accelerators first, and a consumed key stops here.
  if (TranslateAccelerator(uMsg, wParam)) return TRUE;
  if (uMsg == WM_IME_STARTCOMPOSITION) {
    // The focused window places the input method's windows.
    lResult = DoFrameEvent(uMsg, wParam, lParam);
    return TRUE;
  }
  if ((uMsg >= WM_MOUSEFIRST && uMsg <= WM_MOUSELAST) || uMsg == WM_MOUSELEAVE ||
      (uMsg >= WM_KEYFIRST && uMsg <= WM_KEYLAST)) {
    lResult = OnMouseEvent(uMsg, wParam, lParam);
    // Keys also reach DefWindowProc (system keys); mouse input ends here.
    return !(uMsg >= WM_KEYFIRST && uMsg <= WM_KEYLAST);
  }
  return FALSE;
}

LRESULT CALLBACK SHostWnd::HostWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Once bound, the window's user data holds the object.
  auto* self = reinterpret_cast<SHostWnd*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // The object is bound on whichever of WM_NCCREATE and WM_CREATE arrives first.
  if (!self && (msg == WM_NCCREATE || msg == WM_CREATE)) {
    auto* cs = reinterpret_cast<LPCREATESTRUCTW>(lParam);
    auto* params = static_cast<std::pair<SHostWnd*, pugi::xml_node*>*>(cs->lpCreateParams);
    if (params) {
      self = params->first;
      self->m_hWnd = hwnd;
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
  }
  if (!self) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  LRESULT result = 0;
  // The flag is saved and restored, so a message sent from inside a handler does not overwrite the
  // outer message's flag.
  BOOL saved = self->msgHandled_;
  self->msgHandled_ = TRUE;
  BOOL handled = self->ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0);
  self->msgHandled_ = saved;
  if (!handled) result = ::DefWindowProcW(hwnd, msg, wParam, lParam);
  // After WM_NCDESTROY the object is unbound, its icons are freed, and OnFinalMessage runs last.
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->m_hWnd = nullptr;
    self->DestroyIcons();
    self->OnFinalMessage(hwnd);
  }
  return result;
}

}  // namespace SOUI
