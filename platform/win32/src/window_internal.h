// State shared by the window and message sources. One lock guards all of it
// (as one server does on Windows); window procedures and driver calls always
// run with the lock released.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "win32/driver.h"
#include "win32/errors.h"
#include "win32/messages.h"
#include "win32/windowing.h"

namespace win32_internal {

using Clock = std::chrono::steady_clock;

struct Queue;

// A message sent across threads, waiting in the receiver's queue.
struct SentMessage {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
  bool delivered = false;  // false when the window or its thread went before serving it
  std::shared_ptr<Queue> sender;
  // Instead of the window procedure: layer work that must run on the window's thread.
  std::function<LRESULT()> call;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT interval;
  TIMERPROC proc;
  Clock::time_point due;
};

struct Queue {
  Queue();
  ~Queue();
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  void Wake();   // makes the fd readable; safe from any thread
  void Drain();  // consumes pending wake-ups (owner thread)

  DWORD tid = 0;
  int fd = -1;
  bool dead = false;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sends;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  HWND tracking = nullptr;  // TrackMouseEvent(TME_LEAVE)
  // TrackMouseEvent(TME_HOVER): WM_MOUSEHOVER once the pointer rests near `hoverAnchor` until `hoverDue`.
  HWND hovering = nullptr;
  UINT hoverMs = 0;
  POINT hoverAnchor{};  // screen
  Clock::time_point hoverDue{};
  WPARAM mouseKeys = 0;  // of the last mouse input
};

// lPrivate of mouse input that still has to be hit-tested when it is retrieved.
constexpr DWORD kUntestedMouseInput = 0x80000000u;
// Hover tracking after mouse input at `screen` for `target` (under g_lock).
void TrackHoverLocked(const std::shared_ptr<Queue>& q, HWND target, POINT screen, WPARAM keys);
// Posts WM_MOUSEHOVER when it is due; otherwise lowers *timeoutMs to when it will be (-1: none yet).
void PostDueHoverLocked(const std::shared_ptr<Queue>& q, int* timeoutMs);
// Turns retrieved mouse input into client or non-client input after WM_NCHITTEST and WM_SETCURSOR.
void HitTestMouseInput(MSG* msg);

struct WndClass {
  std::wstring name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HCURSOR cursor = nullptr;
  int windows = 0;
};

struct Window {
  HWND hwnd = nullptr;
  std::shared_ptr<Queue> queue;
  std::shared_ptr<WndClass> cls;
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  DWORD style = 0;  // WS_VISIBLE, WS_DISABLED, WS_MINIMIZE and WS_MAXIMIZE carry the state
  DWORD exStyle = 0;
  HWND parent = nullptr;  // WS_CHILD windows
  HWND owner = nullptr;   // top-level owner
  HWND lastActivePopup = nullptr;  // of a root owner: its owned window activated last
  bool messageOnly = false;
  bool native = false;  // mirrored by the driver
  bool destroying = false;
  std::vector<HWND> children;
  std::wstring text;
  RECT rect{};    // in the parent's client coordinates (the screen for top-level windows)
  RECT normal{};  // placement to restore from maximised
  bool zoomedBeforeMinimize = false;
  RECT update{};  // pending paint area, client coordinates
  bool erase = false;
  std::vector<BYTE> extra;
  IDropTarget* dropTarget = nullptr;  // holds a reference
  HICON icons[2] = {nullptr, nullptr};  // ICON_SMALL, ICON_BIG
};

extern std::mutex g_lock;

// Under g_lock.
Window* FindLocked(HWND hwnd);
// FindLocked that reports ERROR_INVALID_WINDOW_HANDLE when there is no such window.
Window* FindValidLocked(HWND hwnd);
bool IsDescendantLocked(HWND parent, HWND hwnd);
HWND TopLevelLocked(HWND hwnd);
POINT ScreenOriginLocked(HWND hwnd);
bool PostLocked(const std::shared_ptr<Queue>& q, const MSG& msg);
// The class of that name or atom, null when there is none.
std::shared_ptr<WndClass> FindClassLocked(LPCWSTR name);

std::shared_ptr<Queue> CurrentQueue();
DWORD TickNow();
// Calls the procedure of a window owned by the calling thread (0 if it is gone).
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool IsOwnThread(HWND hwnd);
// Runs `fn` on the thread of `hwnd` as a sent message would, and waits for it.
// False when the caller is that thread (run it directly) ; *result is 0 when the
// window or its thread went away.
bool RunOnOwnerThread(HWND hwnd, const std::function<LRESULT()>& fn, LRESULT* result);
bool PostWithPrivate(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD priv);

IWin32Driver* Driver();
// The driver when `hwnd` has a native window (never for reports from the driver itself).
IWin32Driver* NativeDriver(HWND hwnd, bool fromDriver = false);
void NativeWindowCreated(HWND hwnd);  // asks the driver for a native window

inline bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline LONG Width(const RECT& r) { return r.right - r.left; }
inline LONG Height(const RECT& r) { return r.bottom - r.top; }
inline RECT Union(const RECT& a, const RECT& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}
inline RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return IsEmpty(r) ? RECT{0, 0, 0, 0} : r;
}

// Internal placement used by SetWindowPos and by the driver's reports.
BOOL SetWindowPosInternal(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags, bool fromDriver);
BOOL ShowWindowInternal(HWND hwnd, int cmd, bool fromDriver);
// WM_MOVE (position in the parent's client area) and WM_SIZE (client size and
// kind), unless SWP_NOMOVE or SWP_NOSIZE is in `flags`.
void SendMoveAndSize(HWND hwnd, UINT flags);
// The size limits of a window that can be sized (a sizing frame, or an
// overlapped window), as its WM_GETMINMAXINFO answers; false for other windows.
bool GetTrackLimits(HWND hwnd, MINMAXINFO* mmi);
// Hands a native window's limits to the window system (none for a window that
// cannot be sized), on the window's own thread.
void PassSizeLimits(HWND hwnd);
HWND SetActiveInternal(HWND hwnd, bool fromDriver);
void ForgetWindowLocked(Window* w);  // focus, capture, active and foreground references
std::vector<Win32Monitor> Monitors();
// The work area of the monitor nearest to the window.
RECT WorkAreaFor(HWND hwnd);
// The desktop is a fixed handle that is not in the window table (below every window handle).
inline const HWND kDesktop = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10000));

// Window state changes run on the window's own thread, where its driver lives:
// true (with the answer in *out) when `call` ran there for another thread.
template <class F>
bool CalledOnOwner(HWND hwnd, F call, BOOL* out) {
  LRESULT r;
  if (!RunOnOwnerThread(hwnd, [&]() -> LRESULT { return call(); }, &r)) return false;
  *out = (BOOL)r;
  return true;
}

// Message-queue helpers used by the window sources.
void RemoveThreadWindowsLocked(const std::shared_ptr<Queue>& q, std::vector<HWND>& natives);
HWND FindPaintLocked(const std::shared_ptr<Queue>& q, HWND filter);
void FailSendsToLocked(HWND hwnd, const std::shared_ptr<Queue>& q, std::vector<std::shared_ptr<Queue>>& wake);
void FreeDropLocked(HDROP drop);  // a WM_DROPFILES handle nobody will receive
// The dragged files as a drop target reads them (client coordinates for DragQueryPoint).
IDataObject* CreateFileDataObject(const std::vector<std::wstring>& paths, POINT clientPt);
void WakeQueues(const std::vector<std::shared_ptr<Queue>>& wake);
void GetCursorPosLocked(POINT* pt);
void SetCursorPosLocked(POINT screen, HWND top);  // from mouse input
void SetButtonsLocked(UINT msg, WPARAM keys);     // from mouse input
void ForgetPointerTopLocked(HWND hwnd);           // the window is going
void ListTopLevelsLocked(std::vector<HWND>& out);  // visible or not, never message-only
// DefWindowProc's share of icons (icons.cpp).
LRESULT DefSetIcon(HWND hwnd, WPARAM kind, HICON icon);
// A copy of a live icon's pixels (takes g_lock); false for anything else.
bool CopyIconImage(HICON icon, Win32IconImage* out);
LRESULT DefGetIcon(HWND hwnd, WPARAM kind);
extern std::atomic<DWORD> g_driverThread;

}  // namespace win32_internal
