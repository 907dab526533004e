// What a tree of windows needs from the host that holds it: the native
// window, focus, capture, hover, timers, the timeline, redraw and events.
#pragma once

#include "win32/types.h"

namespace SOUI {

typedef DWORD SWND;  // a window's handle: stays invalid once the window is gone

struct EventArgs;
class SWindow;

// Called every 10 ms while registered with a container's timeline.
struct ITimelineHandler {
  virtual ~ITimelineHandler() = default;
  virtual void OnNextFrame() = 0;
};

struct ISwndContainer {
  virtual ~ISwndContainer() = default;
  virtual HWND GetHostHwnd() = 0;
  // An event no subscriber handled: the host's event map gets it.
  virtual BOOL OnFireEvent(EventArgs& evt) = 0;
  virtual SWND GetFocus() const = 0;
  virtual void OnSetSwndFocus(SWND swnd) = 0;
  virtual SWND GetCapture() const = 0;
  virtual SWND OnSetSwndCapture(SWND swnd) = 0;
  virtual BOOL OnReleaseSwndCapture() = 0;
  virtual SWND GetHover() const = 0;
  // Area (host client coordinates) to repaint.
  virtual void OnRedraw(const RECT& rc) = 0;
  // Window timers: WM_TIMER reaches the window with the id.
  virtual BOOL SetSwndTimer(SWND swnd, UINT id, UINT elapseMs) = 0;
  virtual void KillSwndTimer(SWND swnd, UINT id) = 0;
  // Registering twice keeps one registration.
  virtual BOOL RegisterTimelineHandler(ITimelineHandler* handler) = 0;
  virtual BOOL UnregisterTimelineHandler(ITimelineHandler* handler) = 0;
  // The cursor named by a window ("arrow", "hand", "ibeam", "sizewe" ...).
  virtual void SetCursorName(LPCWSTR name) = 0;
  virtual int GetScale() const { return 100; }
  // Children of some window changed: lay out again before the next paint.
  virtual void OnRelayoutRequested() = 0;
};

}  // namespace SOUI
