// The floating ball: a small kept-above tool window on "LAYOUT:XML_FLOW"
// (its whole face a caption, so it drags anywhere) that docks at the left or
// right edge of the desktop, slides almost out of sight and back out under
// the mouse, and whose right-click menu hides it, opens the main window or
// quits. One per process; nothing in the program creates it.
#pragma once

#include <vector>

#include "app/NotifyCommands.h"
#include "soui/SHostWnd.h"
#include "win32/windows.h"

class SDlgFlow : public SOUI::SHostWnd {
 public:
  static constexpr UINT kDockTimer = 3;
  static constexpr UINT kDockMs = 10;

  // The first call creates, places and shows the ball (kept above, without a
  // taskbar entry); later calls return it as it is, hidden or not. Null when
  // its window cannot be made (a later call tries again).
  static SDlgFlow* GetInstance();
  // Tests: destroys the ball and forgets it.
  static void DeleteInstance();

  // Places the ball again (10 pixels from the right edge and 60 below the top
  // of the first monitor's work area) and restarts the docking timer.
  void ResetPosition();
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                            DWORD dwMsgMapID = 0) override;

  int GetDesktopLeft() const { return desktopLeft_; }
  int GetDesktopRight() const { return desktopRight_; }

  // Widens [left, right] to every monitor's work area.
  static void DesktopEdges(const std::vector<MONITORINFO>& monitors, int* left, int* right);
  // The edges the ball at `rect` docks at: the outer left and right edges of
  // the work areas at its height (so never an edge between two monitors side
  // by side). When no work area is at that height the edges stay as given:
  // the caller passes the whole desktop's.
  static void DockEdges(const std::vector<MONITORINFO>& monitors, const RECT& rect, int* left, int* right);
  // One docking step for a ball at `rect`: true, with its new left edge, when
  // it is docked at the left or right edge of the desktop; false when it is free.
  static bool DockStep(const RECT& rect, bool cursorInside, int desktopLeft, int desktopRight, int* left);

 protected:
  SDlgFlow();
  ~SDlgFlow() override = default;

  void OnDockTimer();
  // Reads the monitors again; a ball off every work area is placed anew.
  void OnDisplayChange();
  void ReadMonitors();
  void ShowContextMenu();
  void OnMenuCommand(UINT id);

  int desktopLeft_ = 0;
  int desktopRight_ = 0;
  std::vector<MONITORINFO> monitors_;  // as last read: placement and WM_DISPLAYCHANGE
};
