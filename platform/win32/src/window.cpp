// Window classes, window creation and destruction, window longs, the default procedure.
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cstring>

#include "window_internal.h"

namespace win32_internal {
namespace {

// The tables are never destroyed, like the thread queues: a detached worker
// may still look a window up while the process exits.
std::unordered_map<HWND, std::unique_ptr<Window>>& Windows() {
  static auto* windows = new std::unordered_map<HWND, std::unique_ptr<Window>>;
  return *windows;
}

std::vector<std::shared_ptr<WndClass>>& Classes() {
  static auto* classes = new std::vector<std::shared_ptr<WndClass>>;
  return *classes;
}

// Handles are never reused, so a stale handle can never reach a newer window.
uint64_t g_nextHandle = 0x10000;
ATOM g_nextAtom = 0xC000;

bool SameName(const std::wstring& a, LPCWSTR b) {
  size_t n = wcslen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (towlower(a[i]) != towlower(b[i])) return false;
  return true;
}

std::shared_ptr<WndClass> FindClassLocked(LPCWSTR name) {
  if (!name) return nullptr;
  for (auto& c : Classes()) {
    if (IS_INTRESOURCE(name) ? c->atom == (ATOM)(ULONG_PTR)name : SameName(c->name, name)) return c;
  }
  return nullptr;
}

// Unlinks a window from its parent and the table; references in the queue go too.
void UnlinkLocked(Window* w, std::vector<std::shared_ptr<Queue>>& wake) {
  if (w->parent)
    if (Window* p = FindLocked(w->parent)) {
      auto& c = p->children;
      c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
    }
  ForgetWindowLocked(w);
  FailSendsToLocked(w->hwnd, w->queue, wake);
  if (w->cls) --w->cls->windows;
  Windows().erase(w->hwnd);
}

// A copy taken under the lock, so that messages can be sent while walking it.
std::vector<HWND> ChildrenOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  return w ? w->children : std::vector<HWND>();
}

// Sent, not called: a child may belong to another thread.
void SendDestroyTree(HWND hwnd) {
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  for (HWND c : ChildrenOf(hwnd)) SendDestroyTree(c);
}

// WM_NCDESTROY goes to children before their parent; the handle dies right after.
void FreeTree(HWND hwnd) {
  for (HWND c : ChildrenOf(hwnd)) FreeTree(c);
  SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
  std::vector<std::shared_ptr<Queue>> wake;
  bool native = false;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (Window* w = FindLocked(hwnd)) {
      native = w->native;
      UnlinkLocked(w, wake);
    }
  }
  WakeQueues(wake);
  if (native)
    if (IWin32Driver* d = Driver()) d->DestroyWindow(hwnd);
}

// WM_MOVE (position in the parent's client area) and WM_SIZE (client size and
// kind), unless SWP_NOMOVE or SWP_NOSIZE is in `flags`.
void SendMoveAndSize(HWND hwnd, UINT flags) {
  if (!(flags & SWP_NOMOVE)) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    POINT pt{rc.left, rc.top};
    HWND p = GetAncestor(hwnd, GA_PARENT);
    if (p && p != GetDesktopWindow()) ScreenToClient(p, &pt);
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(pt.x, pt.y));
  }
  if (!(flags & SWP_NOSIZE)) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    WPARAM kind = IsIconic(hwnd) ? SIZE_MINIMIZED : IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(rc.right, rc.bottom));
  }
}

}  // namespace

Window* FindLocked(HWND hwnd) {
  auto it = Windows().find(hwnd);
  return it == Windows().end() ? nullptr : it->second.get();
}

Window* FindValidLocked(HWND hwnd) {
  Window* w = FindLocked(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

bool IsDescendantLocked(HWND parent, HWND hwnd) {
  for (Window* w = FindLocked(hwnd); w && w->parent; w = FindLocked(w->parent))
    if (w->parent == parent) return true;
  return false;
}

HWND TopLevelLocked(HWND hwnd) {
  Window* w = FindLocked(hwnd);
  while (w && w->parent) {
    Window* p = FindLocked(w->parent);
    if (!p) break;
    w = p;
  }
  return w ? w->hwnd : nullptr;
}

POINT ScreenOriginLocked(HWND hwnd) {
  POINT pt{0, 0};
  for (Window* w = FindLocked(hwnd); w; w = w->parent ? FindLocked(w->parent) : nullptr) {
    pt.x += w->rect.left;
    pt.y += w->rect.top;
  }
  return pt;
}

bool IsOwnThread(HWND hwnd) {
  auto me = CurrentQueue();
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  return w && w->queue == me;
}

LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindLocked(hwnd);
    if (!w) return 0;
    proc = w->proc;
  }
  return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RemoveThreadWindowsLocked(const std::shared_ptr<Queue>& q, std::vector<HWND>& natives) {
  std::vector<std::shared_ptr<Queue>> wake;  // every sender is completed by the caller's sweep
  std::vector<Window*> mine;
  for (auto& [h, w] : Windows())
    if (w->queue == q) mine.push_back(w.get());
  for (Window* w : mine) {
    if (w->native) natives.push_back(w->hwnd);
    // Children of another thread's window keep living; a parent of ours just disappears.
    for (HWND c : w->children)
      if (Window* cw = FindLocked(c)) cw->parent = nullptr;
  }
  for (Window* w : mine) {
    w->children.clear();
    UnlinkLocked(w, wake);
  }
  for (auto& s : wake) s->Wake();
}

void ListTopLevelsLocked(std::vector<HWND>& out) {
  for (auto& [h, w] : Windows())
    if (!w->parent && !w->messageOnly && !w->destroying) out.push_back(h);
  std::sort(out.begin(), out.end());
}

HWND FindPaintLocked(const std::shared_ptr<Queue>& q, HWND filter) {
  for (auto& [h, w] : Windows()) {
    if (w->queue != q || IsEmpty(w->update) || !(w->style & WS_VISIBLE)) continue;
    if (filter && filter != h && !IsDescendantLocked(filter, h)) continue;
    return h;
  }
  return nullptr;
}

}  // namespace win32_internal

using namespace win32_internal;

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> lock(g_lock);
  if (FindClassLocked(wc->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WndClass>();
  c->name = wc->lpszClassName;
  c->atom = g_nextAtom++;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->wndExtra = std::max(0, wc->cbWndExtra);
  c->instance = wc->hInstance;
  c->cursor = wc->hCursor;
  Classes().push_back(c);
  return c->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  std::lock_guard<std::mutex> lock(g_lock);
  auto c = FindClassLocked(className);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (c->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  auto& list = Classes();
  list.erase(std::remove(list.begin(), list.end(), c), list.end());
  return TRUE;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int count) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  if (!w || !buffer || count <= 0) {
    SetLastError(w ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  size_t n = std::min<size_t>(w->cls->name.size(), (size_t)count - 1);
  wmemcpy(buffer, w->cls->name.data(), n);
  buffer[n] = 0;
  return (int)n;
}

UINT Win32ClassStyle(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  return w ? w->cls->style : 0;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  auto me = CurrentQueue();
  HWND hwnd;
  bool topLevel;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    auto cls = FindClassLocked(className);
    if (!cls) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    auto w = std::make_unique<Window>();
    if (parent == HWND_MESSAGE) {
      w->messageOnly = true;
      style &= ~(WS_VISIBLE | WS_CHILD);
    } else if (style & WS_CHILD) {
      if (!FindLocked(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      w->parent = parent;
      w->id = (LONG_PTR)menu;
    } else if (parent) {
      if (!FindLocked(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      w->owner = TopLevelLocked(parent);
    }
    topLevel = !w->messageOnly && !w->parent;
    if (x == CW_USEDEFAULT) x = y = topLevel ? 100 : 0;
    if (width == CW_USEDEFAULT) {
      width = topLevel ? 800 : 0;
      height = topLevel ? 600 : 0;
    }
    hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(g_nextHandle += 2));
    w->hwnd = hwnd;
    w->queue = me;
    w->cls = cls;
    w->proc = cls->proc;
    w->instance = instance;
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->exStyle = exStyle;
    w->text = windowName ? windowName : L"";
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w->normal = w->rect;
    w->extra.assign(cls->wndExtra, 0);
    ++cls->windows;
    if (w->parent) FindLocked(w->parent)->children.push_back(hwnd);
    Windows()[hwnd] = std::move(w);
  }
  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, (LONG)style, windowName, className, exStyle};
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, (LPARAM)&cs)) {
    FreeTree(hwnd);
    return nullptr;
  }
  if (topLevel) NativeWindowCreated(hwnd);
  if (SendMessageW(hwnd, WM_CREATE, 0, (LPARAM)&cs) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  SendMoveAndSize(hwnd, 0);
  if (style & WS_MAXIMIZE)
    ShowWindow(hwnd, (style & WS_VISIBLE) ? SW_SHOWMAXIMIZED : SW_MAXIMIZE);
  else if (style & WS_MINIMIZE)
    ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
  else if (style & WS_VISIBLE)
    ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  auto me = CurrentQueue();
  std::vector<HWND> owned;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindValidLocked(hwnd);
    if (!w) return FALSE;
    if (w->queue != me) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (w->destroying) return TRUE;
    w->destroying = true;
    for (auto& [h, o] : Windows())
      if (o->owner == hwnd && !o->destroying) owned.push_back(h);
  }
  // Owned windows go first, then the window itself.
  for (HWND o : owned)
    if (IsOwnThread(o)) DestroyWindow(o);
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (Window* w = FindLocked(hwnd))
      if (w->style & WS_VISIBLE) {
        // Hidden without messages: the window is going anyway.
        w->style &= ~WS_VISIBLE;
      }
  }
  if (IWin32Driver* d = Driver()) {
    bool native;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      Window* w = FindLocked(hwnd);
      native = w && w->native;
    }
    if (native) d->ShowWindow(hwnd, false, false);
  }
  if (GetCapture() && (GetCapture() == hwnd || IsChild(hwnd, GetCapture()))) ReleaseCapture();
  if (GetActiveWindow() == hwnd) SetActiveInternal(nullptr, false);
  SendDestroyTree(hwnd);
  FreeTree(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (hwnd && hwnd == GetDesktopWindow()) return TRUE;
  std::lock_guard<std::mutex> lock(g_lock);
  return FindLocked(hwnd) != nullptr;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindValidLocked(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return (LONG_PTR)w->proc;
    case GWLP_HINSTANCE: return (LONG_PTR)w->instance;
    case GWLP_HWNDPARENT: return (LONG_PTR)(w->parent ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    case GWL_STYLE: return (LONG_PTR)w->style;
    case GWL_EXSTYLE: return (LONG_PTR)w->exStyle;
    case GWLP_USERDATA: return w->userData;
  }
  if (index >= 0 && (size_t)index + sizeof(LONG_PTR) <= w->extra.size()) {
    LONG_PTR v;
    memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  LONG_PTR old = 0;
  bool styleChanged = false;
  DWORD style = 0, exStyle = 0;
  bool native = false;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindValidLocked(hwnd);
    if (!w) return 0;
    switch (index) {
      case GWLP_WNDPROC: old = (LONG_PTR)w->proc; w->proc = (WNDPROC)value; return old;
      case GWLP_HINSTANCE: old = (LONG_PTR)w->instance; w->instance = (HINSTANCE)value; return old;
      case GWLP_ID: old = w->id; w->id = value; return old;
      case GWLP_USERDATA: old = w->userData; w->userData = value; return old;
      case GWLP_HWNDPARENT:
        if (w->parent) return 0;
        old = (LONG_PTR)w->owner;
        w->owner = (HWND)value;
        return old;
      case GWL_STYLE:
        old = (LONG_PTR)w->style;
        // Visibility and state bits change only through ShowWindow and EnableWindow.
        w->style = ((DWORD)value & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED)) |
                   (w->style & (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED));
        styleChanged = true;
        break;
      case GWL_EXSTYLE:
        old = (LONG_PTR)w->exStyle;
        w->exStyle = (DWORD)value;
        styleChanged = true;
        break;
      default:
        if (index >= 0 && (size_t)index + sizeof(LONG_PTR) <= w->extra.size()) {
          memcpy(&old, w->extra.data() + index, sizeof old);
          memcpy(w->extra.data() + index, &value, sizeof value);
          return old;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    style = w->style;
    exStyle = w->exStyle;
    native = w->native;
  }
  if (styleChanged && native)
    if (IWin32Driver* d = Driver()) d->SetStyle(hwnd, style, exStyle);
  return old;
}

LONG GetWindowLongW(HWND hwnd, int index) { return (LONG)GetWindowLongPtrW(hwnd, index); }

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindValidLocked(hwnd);
  if (!w) return 0;
  if (processId) *processId = (DWORD)getpid();
  return w->queue->tid;
}

namespace {

LRESULT DefWindowPosChanging(HWND hwnd, WINDOWPOS* wp) {
  DWORD style = (DWORD)GetWindowLongPtrW(hwnd, GWL_STYLE);
  if ((wp->flags & SWP_NOSIZE) || !((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD)))) return 0;
  MINMAXINFO mmi{};
  mmi.ptMaxTrackSize = POINT{100000, 100000};
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  wp->cx = std::clamp<int>(wp->cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
  wp->cy = std::clamp<int>(wp->cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
  return 0;
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 0;
    case WM_SETTEXT: {
      std::wstring text = lParam ? (LPCWSTR)lParam : L"";
      bool native;
      {
        std::lock_guard<std::mutex> lock(g_lock);
        Window* w = FindLocked(hwnd);
        if (!w) return FALSE;
        w->text = text;
        native = w->native;
      }
      if (native)
        if (IWin32Driver* d = Driver()) d->SetWindowText(hwnd, text);
      return TRUE;
    }
    case WM_GETTEXT: {
      if (!lParam || wParam == 0) return 0;
      std::lock_guard<std::mutex> lock(g_lock);
      Window* w = FindLocked(hwnd);
      if (!w) return 0;
      size_t n = std::min<size_t>(w->text.size(), wParam - 1);
      wmemcpy((LPWSTR)lParam, w->text.data(), n);
      ((LPWSTR)lParam)[n] = 0;
      return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard<std::mutex> lock(g_lock);
      Window* w = FindLocked(hwnd);
      return w ? (LRESULT)w->text.size() : 0;
    }
    case WM_WINDOWPOSCHANGING:
      return DefWindowPosChanging(hwnd, (WINDOWPOS*)lParam);
    case WM_WINDOWPOSCHANGED:
      SendMoveAndSize(hwnd, ((const WINDOWPOS*)lParam)->flags);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) SetFocus(hwnd);
      return 0;
    case WM_NCHITTEST: {
      RECT rc;
      GetWindowRect(hwnd, &rc);
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      bool inside = pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
      return inside ? HTCLIENT : HTNOWHERE;
    }
    case WM_NCLBUTTONDOWN:
      if (wParam == HTCAPTION) SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
      else if (wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT)
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_SIZE | (wParam - HTLEFT + WMSZ_LEFT), lParam);
      return 0;
    case WM_SETCURSOR:
      return DefSetCursor(hwnd, (short)LOWORD(lParam));
    case WM_SETICON:
      return DefSetIcon(hwnd, wParam, (HICON)lParam);
    case WM_GETICON:
      return DefGetIcon(hwnd, wParam);
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_MOVE: BeginNativeDrag(hwnd, 0); break;
        case SC_SIZE: BeginNativeDrag(hwnd, (int)(wParam & 0xF)); break;
      }
      return 0;
    case WM_MOUSEWHEEL: {
      // Unhandled wheel messages bubble up to the parent.
      HWND p = GetParent(hwnd);
      if (p && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)) return SendMessageW(p, msg, wParam, lParam);
      return 0;
    }
  }
  return 0;
}
