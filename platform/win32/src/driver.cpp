// The installed native-window driver and what drivers report back: input,
// window-system changes and dropped files, turned into Windows messages.
#include <algorithm>
#include <set>

#include "window_internal.h"

namespace win32_internal {
namespace {

std::atomic<IWin32Driver*> g_driver{nullptr};

struct DropData {
  std::vector<std::wstring> paths;
  POINT pt;
};

std::set<HDROP>& LiveDrops() {
  static std::set<HDROP> drops;
  return drops;
}

// The window that takes keyboard input inside top-level `hwnd`: its focus window when there is one.
HWND KeyTargetLocked(HWND hwnd, std::shared_ptr<Queue>* q) {
  Window* w = FindLocked(hwnd);
  if (!w) return nullptr;
  HWND top = TopLevelLocked(hwnd);
  Window* tw = FindLocked(top);
  if (tw && (tw->style & WS_DISABLED)) return nullptr;
  *q = w->queue;
  HWND focus = w->queue->focus;
  if (focus && (focus == hwnd || IsDescendantLocked(hwnd, focus))) return focus;
  return hwnd;
}

void PostLockedAndWake(const std::shared_ptr<Queue>& q, std::vector<MSG>& msgs) {
  for (auto& m : msgs) PostLocked(q, m);
}

// Who answers a drag over `hwnd`: its drop target, else WM_DROPFILES when it
// accepts files. A window disabled by a modal dialog takes no drops. The
// target is held for the call, so a revoke meanwhile cannot free it.
class DropReceiver {
 public:
  explicit DropReceiver(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindLocked(hwnd);
    Window* top = w ? FindLocked(TopLevelLocked(hwnd)) : nullptr;
    if (!w || (top && (top->style & WS_DISABLED))) return;
    usable = true;
    target = w->dropTarget;
    if (target) target->AddRef();
    acceptsFiles = (w->exStyle & WS_EX_ACCEPTFILES) != 0;
  }
  ~DropReceiver() {
    if (target) target->Release();
  }
  DropReceiver(const DropReceiver&) = delete;
  DropReceiver& operator=(const DropReceiver&) = delete;

  bool usable = false;
  IDropTarget* target = nullptr;
  bool acceptsFiles = false;
};

// Every effect: the driver turns the answer into what the source offers.
constexpr DWORD kAnyEffect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

POINTL ScreenPoint(HWND hwnd, POINT clientPt) {
  ClientToScreen(hwnd, &clientPt);
  return POINTL{clientPt.x, clientPt.y};
}

DWORD EffectOf(HRESULT hr, DWORD effect) { return SUCCEEDED(hr) ? effect : DROPEFFECT_NONE; }

// Enter or drop: the target reads the files from a data object made for the call.
template <class Call>
DWORD CallWithFiles(HWND hwnd, IDropTarget* target, const std::vector<std::wstring>& paths, POINT clientPt,
                    DWORD keys, Call call) {
  IDataObject* data = CreateFileDataObject(paths, clientPt);
  DWORD effect = kAnyEffect;
  HRESULT hr = (target->*call)(data, keys, ScreenPoint(hwnd, clientPt), &effect);
  data->Release();
  return EffectOf(hr, effect);
}

}  // namespace

void FreeDropLocked(HDROP drop) {
  if (LiveDrops().erase(drop)) delete reinterpret_cast<DropData*>(drop);
}

IWin32Driver* Driver() { return g_driver.load(); }

void NativeWindowCreated(HWND hwnd) {
  IWin32Driver* d = Driver();
  if (!d) return;
  Win32WindowInfo info;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindLocked(hwnd);
    if (!w) return;
    w->native = true;
    info = Win32WindowInfo{hwnd, w->rect, w->style, w->exStyle, w->owner, w->text};
  }
  d->CreateWindow(info);
}

}  // namespace win32_internal

using namespace win32_internal;

IWin32Driver* Win32UseDriver(IWin32Driver* driver) {
  g_driverThread.store(driver ? GetCurrentThreadId() : 0);
  return g_driver.exchange(driver);
}

IWin32Driver* Win32CurrentDriver() { return Driver(); }

bool Win32SetClipboardText(const std::wstring& text) {
  IWin32Driver* driver = Driver();
  if (!driver || g_driverThread.load() != GetCurrentThreadId()) return false;
  driver->SetClipboardText(text);
  return true;
}

void Win32DriverMouse(HWND hwnd, UINT msg, POINT pt, WPARAM keys, int wheelDelta) {
  std::shared_ptr<Queue> q;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindLocked(hwnd);
    if (!w) return;
    q = w->queue;
    POINT origin = ScreenOriginLocked(hwnd);
    POINT screen{pt.x + origin.x, pt.y + origin.y};
    SetCursorPosLocked(screen, TopLevelLocked(hwnd));
    SetButtonsLocked(msg, keys);
    HWND target = hwnd;
    // Without capture the window hit-tests the input when it retrieves it.
    DWORD untested = kUntestedMouseInput;
    if (q->capture && FindLocked(q->capture)) {
      target = q->capture;
      POINT o = ScreenOriginLocked(target);
      pt = POINT{screen.x - o.x, screen.y - o.y};
      untested = 0;
    } else {
      Window* top = FindLocked(TopLevelLocked(hwnd));
      if (top && (top->style & WS_DISABLED)) return;
    }
    Window* tw = FindLocked(target);
    bool dbl = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
    if (dbl && !(tw->cls->style & CS_DBLCLKS)) msg -= (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
    std::vector<MSG> out;
    if (q->tracking && q->tracking != target && !IsDescendantLocked(q->tracking, target)) {
      out.push_back(MSG{q->tracking, WM_MOUSELEAVE, 0, 0, TickNow(), screen, 0});
      q->tracking = nullptr;
    }
    TrackHoverLocked(q, target, screen, keys);
    if (msg == WM_MOUSEWHEEL || msg == WM_MOUSEHWHEEL)
      out.push_back(MSG{target, msg, MAKEWPARAM(keys, wheelDelta), MAKELPARAM(screen.x, screen.y), TickNow(), screen, 0});
    else
      out.push_back(MSG{target, msg, keys, MAKELPARAM(pt.x, pt.y), TickNow(), screen, untested});
    PostLockedAndWake(q, out);
  }
  q->Wake();
}

void Win32DriverMouseLeave(HWND hwnd) {
  std::shared_ptr<Queue> q;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindLocked(hwnd);
    if (!w) return;
    q = w->queue;
    if (q->capture) return;
    if (q->hovering && (q->hovering == hwnd || IsDescendantLocked(hwnd, q->hovering))) q->hovering = nullptr;
    if (!q->tracking || !(q->tracking == hwnd || IsDescendantLocked(hwnd, q->tracking))) return;
    POINT pt;
    GetCursorPosLocked(&pt);
    PostLocked(q, MSG{q->tracking, WM_MOUSELEAVE, 0, 0, TickNow(), pt, 0});
    q->tracking = nullptr;
  }
  q->Wake();
}

void Win32DriverKey(HWND hwnd, UINT msg, UINT vk, wchar_t ch) {
  std::shared_ptr<Queue> q;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    HWND target = KeyTargetLocked(hwnd, &q);
    if (!target) return;
    bool up = msg == WM_KEYUP || msg == WM_SYSKEYUP;
    LPARAM lp = 1 | (up ? (LPARAM)0xC0000000 : 0);
    PostLocked(q, MSG{target, msg, vk, lp, TickNow(), {0, 0}, up ? 0u : (DWORD)ch});
  }
  q->Wake();
}

void Win32DriverText(HWND hwnd, const std::wstring& text) {
  std::shared_ptr<Queue> q;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    HWND target = KeyTargetLocked(hwnd, &q);
    if (!target) return;
    for (wchar_t c : text) PostLocked(q, MSG{target, WM_CHAR, (WPARAM)c, 1, TickNow(), {0, 0}, 0});
  }
  q->Wake();
}

void Win32DriverClose(HWND hwnd) {
  // A window disabled by a modal dialog does not close from outside.
  if (!IsWindowEnabled(hwnd)) return;
  // As on Windows, the user's close is the system command, whose default
  // handling sends WM_CLOSE: a window tells it from a WM_CLOSE of the program.
  PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void Win32DriverDisplayChanged() {
  std::vector<HWND> tops;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    ListTopLevelsLocked(tops);
  }
  const LPARAM size = MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  for (HWND hwnd : tops) PostMessageW(hwnd, WM_DISPLAYCHANGE, 32, size);
}

void Win32DriverMoved(HWND hwnd, const RECT& rect) {
  RECT now;
  if (!GetWindowRect(hwnd, &now)) return;
  if (now.left == rect.left && now.top == rect.top && now.right == rect.right && now.bottom == rect.bottom) return;
  // The window system has placed the window already (within the limits it was
  // given, unless it ignores them): no WM_WINDOWPOSCHANGING can undo that, and
  // the window lays itself out for the size it really has.
  SetWindowPosInternal(hwnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING, true);
}

void Win32DriverState(HWND hwnd, int state) {
  bool min = IsIconic(hwnd), max = IsZoomed(hwnd);
  if ((state == SW_MINIMIZE && min) || (state == SW_MAXIMIZE && max && !min) ||
      (state == SW_RESTORE && !min && !max))
    return;
  ShowWindowInternal(hwnd, state, true);
}

void Win32DriverActivated(HWND hwnd, bool active) {
  if (!IsOwnThread(hwnd)) return;
  if (active) {
    // A window a modal popup holds is never active: a window manager that
    // focuses it on a click has the popup activated again, so that the keys
    // keep going where the user has to answer.
    const HWND target = IsWindowEnabled(hwnd) ? hwnd : GetLastActivePopup(hwnd);
    SetActiveInternal(target, true);
    if (target != hwnd)
      if (IWin32Driver* d = NativeDriver(target)) d->Activate(target);
  } else if (GetActiveWindow() == hwnd) {
    SetActiveInternal(nullptr, true);
  }
}

void Win32DriverPaint(HWND hwnd) { UpdateWindow(hwnd); }

DWORD Win32DriverDragEnter(HWND hwnd, const std::vector<std::wstring>& paths, POINT pt, DWORD keys) {
  DropReceiver r(hwnd);
  if (!r.usable) return DROPEFFECT_NONE;
  if (r.target) return CallWithFiles(hwnd, r.target, paths, pt, keys, &IDropTarget::DragEnter);
  return r.acceptsFiles && !paths.empty() ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

DWORD Win32DriverDragOver(HWND hwnd, POINT pt, DWORD keys) {
  DropReceiver r(hwnd);
  if (!r.usable) return DROPEFFECT_NONE;
  if (r.target) {
    DWORD effect = kAnyEffect;
    return EffectOf(r.target->DragOver(keys, ScreenPoint(hwnd, pt), &effect), effect);
  }
  return r.acceptsFiles ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

void Win32DriverDragLeave(HWND hwnd) {
  DropReceiver r(hwnd);
  if (r.target) r.target->DragLeave();
}

DWORD Win32DriverDrop(HWND hwnd, const std::vector<std::wstring>& paths, POINT pt, DWORD keys) {
  DropReceiver r(hwnd);
  if (!r.usable) return DROPEFFECT_NONE;
  if (r.target) return CallWithFiles(hwnd, r.target, paths, pt, keys, &IDropTarget::Drop);
  if (!r.acceptsFiles || paths.empty()) return DROPEFFECT_NONE;
  HDROP drop = Win32CreateDrop(paths, pt);
  if (!PostMessageW(hwnd, WM_DROPFILES, (WPARAM)drop, 0)) {
    DragFinish(drop);
    return DROPEFFECT_NONE;
  }
  return DROPEFFECT_COPY;
}

// ---- Dropped files ----------------------------------------------------------

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  bool native;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindLocked(hwnd);
    if (!w) return;
    w->exStyle = accept ? (w->exStyle | WS_EX_ACCEPTFILES) : (w->exStyle & ~WS_EX_ACCEPTFILES);
    native = w->native;
  }
  if (native)
    if (IWin32Driver* d = Driver()) d->AcceptFiles(hwnd, accept);
}

HDROP Win32CreateDrop(const std::vector<std::wstring>& paths, POINT clientPt) {
  HDROP h = reinterpret_cast<HDROP>(new DropData{paths, clientPt});
  std::lock_guard<std::mutex> lock(g_lock);
  LiveDrops().insert(h);
  return h;
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT count) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (!LiveDrops().count(drop)) return 0;
  auto* d = reinterpret_cast<DropData*>(drop);
  if (index == 0xFFFFFFFF) return (UINT)d->paths.size();
  if (index >= d->paths.size()) return 0;
  const std::wstring& p = d->paths[index];
  if (!buffer) return (UINT)p.size();
  if (count == 0) return 0;
  size_t n = std::min<size_t>(p.size(), count - 1);
  wmemcpy(buffer, p.data(), n);
  buffer[n] = 0;
  return (UINT)n;
}

BOOL DragQueryPoint(HDROP drop, LPPOINT pt) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (!pt || !LiveDrops().count(drop)) return FALSE;
  *pt = reinterpret_cast<DropData*>(drop)->pt;
  return TRUE;
}

void DragFinish(HDROP drop) {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!LiveDrops().erase(drop)) return;
  }
  delete reinterpret_cast<DropData*>(drop);
}
