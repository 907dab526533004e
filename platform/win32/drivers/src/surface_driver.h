// Window surfaces shared by both drivers: every top-level window has a cairo
// image surface of its size that the toolkit paints into through BeginPaint.
#pragma once

#include <cairo.h>

#include <mutex>
#include <unordered_map>

#include "win32/driver.h"

class SurfaceDriver : public IWin32Driver {
 public:
  ~SurfaceDriver() override;

  void CreateWindow(const Win32WindowInfo& info) override;
  void DestroyWindow(HWND hwnd) override;
  void SetWindowPos(HWND hwnd, const RECT& rect) override;
  void* BeginPaint(HWND top, POINT origin, const RECT& clip) override;
  void EndPaint(HWND top, void* cairo, const RECT& clip) override;

  // A new reference to the window's surface, or null.
  cairo_surface_t* Surface(HWND hwnd);

 protected:
  // The painted area is ready to be shown.
  virtual void Present(HWND hwnd, const RECT& clip) {}

 private:
  std::mutex mutex_;
  std::unordered_map<HWND, cairo_surface_t*> surfaces_;
};
