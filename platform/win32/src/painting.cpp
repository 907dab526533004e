// Painting: invalid areas, WM_PAINT and the device contexts that reach a
// top-level window's cairo surface.
#include <set>

#include "window_internal.h"

namespace win32_internal {
namespace {

// What an HDC points to: the window, its top-level window whose surface is drawn, the driver's
// paint context or null, and the clip rectangle in top-level coordinates.
struct DcRecord {
  HWND hwnd;
  HWND top;
  void* cairo;
  RECT clipTop;
};

// Every HDC handed out and not yet freed; a handle is dereferenced only after it is found here, so
// stale or foreign HDCs are turned away.
std::set<HDC>& LiveDcs() {
  static std::set<HDC> dcs;
  return dcs;
}


HDC MakeDc(HWND hwnd, const RECT& clientClip) {
  DcRecord rec{hwnd, nullptr, nullptr, {}};
  POINT origin{0, 0};
  {
    std::lock_guard<std::mutex> lock(g_lock);
    rec.top = TopLevelLocked(hwnd);
    POINT topOrigin = ScreenOriginLocked(rec.top);
    POINT mine = ScreenOriginLocked(hwnd);
    // Offset of the window inside its top-level window: a child at screen (110,220) under a
    // top-level at (100,200) gives (10,20), and a client clip of (0,0,50,30) becomes
    // (10,20,60,50).
    origin = POINT{mine.x - topOrigin.x, mine.y - topOrigin.y};
    rec.clipTop = RECT{clientClip.left + origin.x, clientClip.top + origin.y, clientClip.right + origin.x,
                       clientClip.bottom + origin.y};
  }
  // Without a native driver for the top-level window cairo stays null, and Win32DcCairo then
  // returns null for this DC.
  if (IWin32Driver* d = NativeDriver(rec.top)) rec.cairo = d->BeginPaint(rec.top, origin, rec.clipTop);
  HDC hdc = reinterpret_cast<HDC>(new DcRecord(rec));
  std::lock_guard<std::mutex> lock(g_lock);
  LiveDcs().insert(hdc);
  return hdc;
}

bool FreeDc(HDC hdc) {
  DcRecord* rec;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    // Erasing first makes a second free of the same HDC return false instead of deleting the
    // record twice.
    if (!LiveDcs().erase(hdc)) return false;
    rec = reinterpret_cast<DcRecord*>(hdc);
  }
  if (rec->cairo) {
    if (IWin32Driver* d = Driver()) d->EndPaint(rec->top, rec->cairo, rec->clipTop);
  }
  delete rec;
  return true;
}

}  // namespace
}  // namespace win32_internal

using namespace win32_internal;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd || hwnd == kDesktop) return TRUE;
  std::shared_ptr<Queue> q;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindValidLocked(hwnd);
    if (!w) return FALSE;
    RECT client{0, 0, Width(w->rect), Height(w->rect)};
    RECT r = rect ? Intersect(*rect, client) : client;
    // An empty rectangle, or one wholly outside the client area, adds nothing and still succeeds.
    if (IsEmpty(r)) return TRUE;
    w->update = Union(w->update, r);
    w->erase = w->erase || erase;
    q = w->queue;
  }
  q->Wake();
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  std::lock_guard<std::mutex> lock(g_lock);
  Window* w = FindLocked(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->update;
  return !IsEmpty(w->update);
}

BOOL UpdateWindow(HWND hwnd) {
  BOOL fromOwner;
  if (CalledOnOwner(hwnd, [&] { return UpdateWindow(hwnd); }, &fromOwner)) return fromOwner;
  bool pending;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindLocked(hwnd);
    if (!w) return FALSE;
    // Hidden windows keep their update area and get no WM_PAINT.
    pending = !IsEmpty(w->update) && (w->style & WS_VISIBLE);
  }
  if (pending) SendMessageW(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  if (!ps) return nullptr;
  *ps = PAINTSTRUCT{};
  RECT area;
  bool erase;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindLocked(hwnd);
    if (!w) return nullptr;
    area = w->update;
    erase = w->erase;
    // The update area is taken and cleared here, so invalidations made while painting collect for
    // the next WM_PAINT.
    w->update = RECT{0, 0, 0, 0};
    w->erase = false;
  }
  ps->hdc = MakeDc(hwnd, area);
  ps->rcPaint = area;
  // fErase is TRUE only when an erase was requested and the WM_ERASEBKGND handler returned zero.
  ps->fErase = erase ? !SendMessageW(hwnd, WM_ERASEBKGND, (WPARAM)ps->hdc, 0) : FALSE;
  return ps->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps) { return ps && FreeDc(ps->hdc); }

HDC GetDC(HWND hwnd) {
  RECT rc;
  if (!GetClientRect(hwnd, &rc) || hwnd == kDesktop) return nullptr;
  return MakeDc(hwnd, rc);
}

int ReleaseDC(HWND, HDC hdc) { return FreeDc(hdc) ? 1 : 0; }

HWND WindowFromDC(HDC hdc) {
  std::lock_guard<std::mutex> lock(g_lock);
  return LiveDcs().count(hdc) ? reinterpret_cast<DcRecord*>(hdc)->hwnd : nullptr;
}

void* Win32DcCairo(HDC hdc) {
  std::lock_guard<std::mutex> lock(g_lock);
  return LiveDcs().count(hdc) ? reinterpret_cast<DcRecord*>(hdc)->cairo : nullptr;
}
