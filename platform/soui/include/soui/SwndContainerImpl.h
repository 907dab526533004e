// The part of a host that serves its tree of windows: mouse, keys, focus,
// capture, hover, the timeline and the area waiting for repaint. Hosts (and
// tests) derive from it and supply the native side.
#pragma once

#include <vector>

#include "soui/SWnd.h"

namespace SOUI {

class SwndContainerImpl : public ISwndContainer {
 public:
  SwndContainerImpl() = default;
  ~SwndContainerImpl() override;

  // The root window (a reference is kept); it becomes the container of the tree.
  void SetRoot(SWindow* root);
  SWindow* GetRoot() const { return root_; }

  // Mouse, key and host-focus messages of the host window; `handled` (mouse
  // buttons and wheels) tells whether a window of the tree took the message.
  LRESULT DoFrameEvent(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled = nullptr);
  // Lays out what is pending, then paints the tree into rt, limited to rc.
  void RedrawRegion(IRenderTarget* rt, const RECT& rc);
  // One step of the timeline (the host calls it every 10 ms).
  void OnNextFrame();
  size_t GetTimelineHandlerCount() const { return timeline_.size(); }
  // A window timer of the host fired.
  void OnSwndTimer(SWND swnd, UINT id);
  // Area waiting for repaint since the last ClearDirty.
  RECT GetDirtyRect() const { return dirty_; }
  bool HasDirty() const { return dirty_.right > dirty_.left && dirty_.bottom > dirty_.top; }
  void ClearDirty() { dirty_ = RECT{0, 0, 0, 0}; }
  void UpdateLayout();

  // ISwndContainer
  HWND GetHostHwnd() override { return nullptr; }
  BOOL OnFireEvent(EventArgs& evt) override { return FALSE; }
  SWND GetFocus() const override { return focus_; }
  void OnSetSwndFocus(SWND swnd) override;
  SWND GetCapture() const override { return capture_; }
  SWND OnSetSwndCapture(SWND swnd) override;
  BOOL OnReleaseSwndCapture() override;
  SWND GetHover() const override { return hover_; }
  void OnRedraw(const RECT& rc) override;
  BOOL SetSwndTimer(SWND swnd, UINT id, UINT elapseMs) override { return FALSE; }
  void KillSwndTimer(SWND swnd, UINT id) override {}
  BOOL RegisterTimelineHandler(ITimelineHandler* handler) override;
  BOOL UnregisterTimelineHandler(ITimelineHandler* handler) override;
  void SetCursorName(LPCWSTR name) override { cursor_ = name ? name : L""; }
  LPCWSTR GetCursorName() const { return cursor_.c_str(); }
  void OnRelayoutRequested() override { relayout_ = true; }

 protected:
  // Native side hooks: the host asks for a paint, takes or drops the mouse.
  virtual void OnDirty(const RECT& rc) {}
  virtual void OnCaptureChanged(bool captured) {}
  // swnd: the window under the pointer; chain: every window hovered now.
  void SetHover(SWND swnd, std::vector<SWND> chain, LPARAM lParam);

  SWindow* root_ = nullptr;
  SWND focus_ = 0, capture_ = 0, hover_ = 0;
  std::vector<SWND> hovered_;  // hover_ and its tracking ancestors, innermost first
  std::vector<ITimelineHandler*> timeline_;
  RECT dirty_{0, 0, 0, 0};
  bool relayout_ = false;
  std::wstring cursor_ = L"arrow";
};

// Paints a window tree into a new memory target of the root's size and writes it as PNG.
HRESULT RenderWindowToPng(SwndContainerImpl& container, const char* path);

}  // namespace SOUI
