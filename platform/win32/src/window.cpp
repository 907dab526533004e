// Windows: the window table, creation and destruction, window longs and window text.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "window_internal.h"

namespace win32_internal {
namespace {

// The table is never destroyed, like the thread queues: a detached worker
// may still look a window up while the process exits.
std::unordered_map<HWND, std::unique_ptr<Window>>& Windows() {
  static auto* windows = new std::unordered_map<HWND, std::unique_ptr<Window>>;
  return *windows;
}

// Handles are never reused, so a stale handle can never reach a newer window.
uint64_t g_nextHandle = 0x10000;

// Unlinks a window from its parent and the table; references in the queue go too.
void UnlinkLocked(Window* w, std::vector<std::shared_ptr<Queue>>& wake) {
  // The caller holds g_lock. Queues of threads whose pending sends to this window are failed are
  // added to wake, for the caller to wake afterwards.
  if (w->parent)
    if (Window* p = FindLocked(w->parent)) {
      auto& c = p->children;
      c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
    }
  ForgetWindowLocked(w);
  FailSendsToLocked(w->hwnd, w->queue, wake);
  // Keeps the class's window count exact; UnregisterClassW refuses while it is above zero.
  if (w->cls) --w->cls->windows;
  // Erasing the entry destroys the Window, so w must not be used after this line.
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
  // WM_DESTROY reaches a parent before its children, the reverse of FreeTree's order.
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
      // Read before UnlinkLocked frees the Window.
      native = w->native;
      UnlinkLocked(w, wake);
    }
  }
  // Woken only after the lock is released.
  WakeQueues(wake);
  if (native)
    if (IWin32Driver* d = Driver()) d->DestroyWindow(hwnd);
}

}  // namespace

// The caller holds g_lock; the pointer stays valid only while the lock is held and the window is
// not unlinked.
Window* FindLocked(HWND hwnd) {
  auto it = Windows().find(hwnd);
  return it == Windows().end() ? nullptr : it->second.get();
}

Window* FindValidLocked(HWND hwnd) {
  Window* w = FindLocked(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

bool IsOwnThread(HWND hwnd) {
  auto me = CurrentQueue();
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  // True only when the window exists and belongs to the calling thread's queue.
  return w && w->queue == me;
}

// The procedure is copied under the lock and called after the lock is released, so it may call
// back into the layer; a null procedure falls back to DefWindowProcW.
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

// Removes all windows of a thread's queue. The first pass collects native handles for the caller
// and detaches the children of these windows. The second pass unlinks each window. The windows are
// gathered into mine first because UnlinkLocked erases from the map being iterated.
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
  // Unlike FreeTree, the wake-ups here happen with the lock still held.
  for (auto& s : wake) s->Wake();
}

void ListTopLevelsLocked(std::vector<HWND>& out) {
  for (auto& [h, w] : Windows())
    if (!w->parent && !w->messageOnly && !w->destroying) out.push_back(h);
  // Sorted by handle value, which rises with creation order because handles only grow.
  std::sort(out.begin(), out.end());
}

HWND FindPaintLocked(const std::shared_ptr<Queue>& q, HWND filter) {
  for (auto& [h, w] : Windows()) {
    // Takes the first visible window of this queue that has a pending update area; the map is
    // unordered, so which window wins among several is not fixed.
    if (w->queue != q || IsEmpty(w->update) || !(w->style & WS_VISIBLE)) continue;
    // With a filter, only the filter window itself or one of its descendants qualifies.
    if (filter && filter != h && !IsDescendantLocked(filter, h)) continue;
    return h;
  }
  return nullptr;
}

// Native windows, when this thread's calls should reach the driver.
IWin32Driver* NativeDriver(HWND hwnd, bool fromDriver) {
  // Calls that come from the driver are never sent back to it.
  if (fromDriver) return nullptr;
  IWin32Driver* d = Driver();
  if (!d) return nullptr;
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  return w && w->native ? d : nullptr;
}

}  // namespace win32_internal

using namespace win32_internal;

// Builds and registers the Window under the lock, then sends WM_NCCREATE and WM_CREATE without it.
// A zero answer to WM_NCCREATE frees the tree without WM_DESTROY, while -1 from WM_CREATE goes
// through DestroyWindow. IsWindow is checked again afterwards because any procedure may have
// destroyed the window.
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
    // A message-only window can be neither visible nor a child.
    if (parent == HWND_MESSAGE) {
      w->messageOnly = true;
      style &= ~(WS_VISIBLE | WS_CHILD);
    } else if (style & WS_CHILD) {
      if (!FindLocked(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      w->parent = parent;
      // For a child window, the menu argument is its control id.
      w->id = (LONG_PTR)menu;
    } else if (parent) {
      if (!FindLocked(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      // The owner is the top-level ancestor of the given window, not that window itself.
      w->owner = TopLevelLocked(parent);
    }
    topLevel = !w->messageOnly && !w->parent;
    // y is replaced as well; for example, a top-level window at CW_USEDEFAULT is placed at 100,100
    // and a child at 0,0.
    if (x == CW_USEDEFAULT) x = y = topLevel ? 100 : 0;
    if (width == CW_USEDEFAULT) {
      // The height takes a default only when the width is CW_USEDEFAULT.
      width = topLevel ? 800 : 0;
      height = topLevel ? 600 : 0;
    }
    // Pre-incremented by 2, so the first window is 0x10002 and kDesktop at 0x10000 stays below
    // every window handle.
    hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(g_nextHandle += 2));
    w->hwnd = hwnd;
    w->queue = me;
    w->cls = cls;
    w->proc = cls->proc;
    w->instance = instance;
    // The state bits are cleared here; they are applied later through ShowWindow from the caller's
    // original style.
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->exStyle = exStyle;
    w->text = windowName ? windowName : L"";
    // A negative size becomes 0; for example, x 10 with width -5 gives left 10 and right 10.
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w->normal = w->rect;
    // Zeroed extra bytes of the class's size, which GetWindowLongPtrW and SetWindowLongPtrW
    // address by offset.
    w->extra.assign(cls->wndExtra, 0);
    ++cls->windows;
    // The parent was checked earlier under this same lock, so the lookup cannot return null.
    if (w->parent) FindLocked(w->parent)->children.push_back(hwnd);
    Windows()[hwnd] = std::move(w);
  }
  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, (LONG)style, windowName, className, exStyle};
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, (LPARAM)&cs)) {
    FreeTree(hwnd);
    return nullptr;
  }
  // A native window is requested only for top-level windows, and only after WM_NCCREATE has
  // accepted.
  if (topLevel) NativeWindowCreated(hwnd);
  if (SendMessageW(hwnd, WM_CREATE, 0, (LPARAM)&cs) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  if (topLevel) PassSizeLimits(hwnd);
  // Flags of 0 send both WM_MOVE and WM_SIZE.
  SendMoveAndSize(hwnd, 0);
  if (style & WS_MAXIMIZE)
    ShowWindow(hwnd, (style & WS_VISIBLE) ? SW_SHOWMAXIMIZED : SW_MAXIMIZE);
  else if (style & WS_MINIMIZE)
    ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
  else if (style & WS_VISIBLE)
    ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

// Only the owning thread may destroy a window; a repeat call while destroying is set returns TRUE
// at once. Owned windows of the same thread go first, then hiding, capture and activation are
// handled. Finally WM_DESTROY travels down the tree and FreeTree frees it from the leaves up.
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
    // Owned windows already being destroyed are skipped, and later only those of the calling
    // thread are destroyed.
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
    // The native window is hidden before any destruction message is sent.
    if (native) d->ShowWindow(hwnd, false, false);
  }
  // Capture is released when it rests on this window or on one of its children.
  if (GetCapture() && (GetCapture() == hwnd || IsChild(hwnd, GetCapture()))) ReleaseCapture();
  if (GetActiveWindow() == hwnd) SetActiveInternal(nullptr, false);
  SendDestroyTree(hwnd);
  FreeTree(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  // The desktop handle is never in the table, so it is answered before the lookup.
  if (hwnd && hwnd == GetDesktopWindow()) return TRUE;
  std::lock_guard<std::mutex> lock(g_lock);
  return FindLocked(hwnd) != nullptr;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null procedure yields 0, unlike CallProc, which falls back to DefWindowProcW.
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindValidLocked(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return (LONG_PTR)w->proc;
    case GWLP_HINSTANCE: return (LONG_PTR)w->instance;
    // Returns the parent for a child window and the owner otherwise.
    case GWLP_HWNDPARENT: return (LONG_PTR)(w->parent ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    case GWL_STYLE: return (LONG_PTR)w->style;
    case GWL_EXSTYLE: return (LONG_PTR)w->exStyle;
    case GWLP_USERDATA: return w->userData;
  }
  // Other non-negative indexes address the extra bytes. For example, with 16 extra bytes and an
  // 8-byte LONG_PTR, offsets 0 to 8 are accepted and 9 is refused.
  if (index >= 0 && (size_t)index + sizeof(LONG_PTR) <= w->extra.size()) {
    LONG_PTR v;
    // memcpy, because the offset need not be aligned.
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
        // A child's parent cannot be changed here; the call returns 0 without setting an error.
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
          // Extra bytes and the other plain fields return here; only style changes continue past
          // the switch.
          return old;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Copied under the lock so the driver can be called after the lock is released.
    style = w->style;
    exStyle = w->exStyle;
    native = w->native;
  }
  if (styleChanged && native) {
    if (IWin32Driver* d = Driver()) d->SetStyle(hwnd, style, exStyle);
    PassSizeLimits(hwnd);  // a sizing frame gained or lost
  }
  return old;
}

// Truncates the pointer-sized value to LONG.
LONG GetWindowLongW(HWND hwnd, int index) { return (LONG)GetWindowLongPtrW(hwnd, index); }

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindValidLocked(hwnd);
  if (!w) return 0;
  if (processId) *processId = (DWORD)getpid();
  // The thread id recorded on the window's queue.
  return w->queue->tid;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!IsWindow(hwnd)) return FALSE;
  // Null text is sent as an empty string, and the result follows the answer to WM_SETTEXT.
  return SendMessageW(hwnd, WM_SETTEXT, 0, (LPARAM)(text ? text : L"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int count) {
  if (!buffer || count <= 0) return 0;
  // Cleared first, so a window that copies nothing leaves an empty string.
  buffer[0] = 0;
  // Another thread's window answers from the stored text, as on Windows.
  if (IsOwnThread(hwnd)) return (int)SendMessageW(hwnd, WM_GETTEXT, (WPARAM)count, (LPARAM)buffer);
  return (int)DefWindowProcW(hwnd, WM_GETTEXT, (WPARAM)count, (LPARAM)buffer);
}

int GetWindowTextLengthW(HWND hwnd) {
  if (IsOwnThread(hwnd)) return (int)SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
  return (int)DefWindowProcW(hwnd, WM_GETTEXTLENGTH, 0, 0);
}
