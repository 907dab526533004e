/*
 * Implements the floating ball as a single object held in g_flow. GetInstance creates it and sends
 * WM_INITDIALOG, whose ResetPosition reads the monitors, places the ball and starts the dock
 * timer. Each tick finds the desktop edges at the ball's height and moves it five pixels toward
 * its hidden or shown docked spot, depending on whether the cursor is over it. Placement and
 * WM_DISPLAYCHANGE refresh monitors_ and the desktop edges. Choices from the right-click menu come
 * back as WM_COMMAND and act on the main window.
 */
#include "app/SDlgFlow.h"

#include <algorithm>

#include "foundation/MainWnd.h"
#include "foundation/ProgramSystem.h"
#include "soui/controls/SMenu.h"

namespace {
SDlgFlow* g_flow = nullptr;
}

SDlgFlow::SDlgFlow() : SOUI::SHostWnd(L"LAYOUT:XML_FLOW") {}

SDlgFlow* SDlgFlow::GetInstance() {
  if (g_flow) return g_flow;
  auto* ball = new SDlgFlow();
  // A ball without a window is no ball: nothing is kept, a later call tries again.
  if (!ball->Create(nullptr)) {
    delete ball;
    return nullptr;
  }
  g_flow = ball;
  // Sent after creation, so ResetPosition works on the real window and its size.
  g_flow->SendMessage(WM_INITDIALOG);
  g_flow->ShowWindow(SW_SHOW);
  // No taskbar (or pager) entry: the layout makes it a tool window, which is
  // what keeps it off them here; there is no taskbar object to ask.
  RemoveTaskbarButton(g_flow->m_hWnd);
  g_flow->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER);
  return g_flow;
}

void SDlgFlow::DeleteInstance() {
  if (!g_flow) return;
  // The window is destroyed before the object that wraps it is deleted.
  if (g_flow->IsWindow()) g_flow->DestroyWindow();
  delete g_flow;
  g_flow = nullptr;
}

void SDlgFlow::DesktopEdges(const std::vector<MONITORINFO>& monitors, int* left, int* right) {
  for (const MONITORINFO& m : monitors) {
    *left = std::min<int>(*left, m.rcWork.left);
    *right = std::max<int>(*right, m.rcWork.right);
  }
}

void SDlgFlow::DockEdges(const std::vector<MONITORINFO>& monitors, const RECT& rect, int* left, int* right) {
  // A ball with top 100 and bottom 160 has its middle at 130; a work area counts when it holds
  // that row, its bottom excluded.
  const int middle = rect.top + (rect.bottom - rect.top) / 2;
  bool found = false;
  // The first matching area replaces the given edges and later ones widen them, so areas 0..1920
  // and 1920..3840 at that row give 0..3840.
  for (const MONITORINFO& m : monitors) {
    if (middle < m.rcWork.top || middle >= m.rcWork.bottom) continue;
    *left = found ? std::min<int>(*left, m.rcWork.left) : m.rcWork.left;
    *right = found ? std::max<int>(*right, m.rcWork.right) : m.rcWork.right;
    found = true;
  }
}

void SDlgFlow::ReadMonitors() {
  monitors_ = GetMonitorInfos();
  // Read afresh: a monitor unplugged takes its edges with it.
  desktopLeft_ = desktopRight_ = 0;
  DesktopEdges(monitors_, &desktopLeft_, &desktopRight_);
}

void SDlgFlow::OnDisplayChange() {
  ReadMonitors();
  const RECT r = GetWindowRect();
  // The comparisons are strict, so a ball that only touches a work area's edge counts as off it
  // and is placed anew.
  for (const MONITORINFO& m : monitors_)
    if (r.left < m.rcWork.right && m.rcWork.left < r.right && r.top < m.rcWork.bottom && m.rcWork.top < r.bottom)
      return;
  ResetPosition();
}

// Calling SetTimer again with the same id replaces a running dock timer rather than adding a
// second one.
void SDlgFlow::ResetPosition() {
  ReadMonitors();
  if (!monitors_.empty()) {
    const RECT work = monitors_.front().rcWork;
    const RECT rc = GetWindowRect();
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // For a work area from x 0 to 1920 starting at y 0, a ball 80 wide goes to x 1830, y 60.
    MoveWindow(work.right - w - 10, work.top + 60, w, h, TRUE);
  }
  ::SetTimer(m_hWnd, kDockTimer, kDockMs, nullptr);
}

// The left edge is checked first. Within 20 pixels of it, a ball 80 wide at x -50 with the cursor
// outside moves 5 per tick until x is -70, leaving 10 pixels in sight. With the cursor inside, it
// moves back 5 at a time to the edge. Near the right edge it slides to desktopRight - 10, or back
// to desktopRight - w.
bool SDlgFlow::DockStep(const RECT& r, bool inside, int desktopLeft, int desktopRight, int* left) {
  const int w = r.right - r.left;
  if (r.left < desktopLeft + 20) {
    if (inside) {
      *left = r.left >= desktopLeft ? desktopLeft : std::min(r.left + 5, desktopLeft);
    } else {
      const int target = desktopLeft + 10 - w;  // 10 pixels stay in sight
      *left = r.left <= target ? target : r.left - 5;
    }
    return true;
  }
  if (desktopRight - r.right < 10) {
    if (inside) {
      const int full = desktopRight - w;
      *left = r.left <= full ? full : std::max(r.left - 5, full);
    } else {
      const int target = desktopRight - 10;
      *left = r.left < target ? r.left + 5 : target;
    }
    return true;
  }
  return false;
}

void SDlgFlow::OnDockTimer() {
  // The user is dragging the ball.
  if (::GetKeyState(VK_LBUTTON) < 0) return;
  const RECT r = GetWindowRect();
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  const bool inside = cursor.x >= r.left && cursor.x < r.right && cursor.y >= r.top && cursor.y < r.bottom;
  // The edges start as the whole desktop's and narrow to the work areas at the ball's height when
  // there are any.
  int edgeLeft = desktopLeft_, edgeRight = desktopRight_;
  DockEdges(monitors_, r, &edgeLeft, &edgeRight);
  int left = r.left;
  // The window is moved only when the step changes its position.
  if (DockStep(r, inside, edgeLeft, edgeRight, &left) && left != r.left)
    MoveWindow(left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void SDlgFlow::ShowContextMenu() {
  POINT pt{0, 0};
  ::GetCursorPos(&pt);
  SOUI::SMenuEx menu;
  if (!menu.LoadMenu(L"SMENU:XML_MENU_PAGE")) return;
  struct Item {
    UINT id;
    LPCWSTR text;
    LPCWSTR icon;
  } items[] = {{ID_FLOW_HIDE, L"隐藏悬浮球", L"0"}, {ID_SHOW_MAIN, L"打开主界面", L"1"}, {ID_APP_EXIT, L"退出程序", L"2"}};
  // Inserting at position -1 by position appends; an item that fails to insert gets no icon.
  for (const Item& item : items)
    if (SOUI::SMenuExItem* added = menu.InsertMenu(static_cast<UINT>(-1), MF_BYPOSITION, item.id, item.text))
      added->SetAttribute(L"icon", item.icon, FALSE);
  // The ball owns the menu, so the choice arrives as WM_COMMAND in ProcessWindowMessage.
  menu.TrackPopupMenu(0, pt.x, pt.y, m_hWnd, nullptr, 100);
}

void SDlgFlow::OnMenuCommand(UINT id) {
  HWND main = GetMainWndHandle();
  // Without a main window every choice is ignored, hiding the ball included.
  if (!main) return;
  if (id == ID_FLOW_HIDE) ShowWindow(SW_HIDE);
  else if (id == ID_SHOW_MAIN) RestoreAndActivateWindow(main);
  else if (id == ID_APP_EXIT) ::PostMessageW(main, WM_CLOSE, 0, 0);
}

BOOL SDlgFlow::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                    DWORD dwMsgMapID) {
  switch (uMsg) {
    case WM_INITDIALOG:
      ResetPosition();
      lResult = TRUE;
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wParam) == 0) OnMenuCommand(LOWORD(wParam));
      lResult = 0;
      return TRUE;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        ShowWindow(SW_HIDE);  // Alt+F4 hides the ball; it is never closed
        lResult = 0;
        return TRUE;
      }
      break;
    case WM_TIMER:
      if (wParam == kDockTimer) OnDockTimer();
      break;  // the toolkit sees every timer too
    case WM_DISPLAYCHANGE:
      // The case breaks rather than returns, so the base handler sees the change too.
      OnDisplayChange();
      break;
    case WM_LBUTTONDBLCLK:
      // Double clicks are kept from the base handler.
      lResult = 0;
      return TRUE;
    case WM_RBUTTONUP:
      ShowContextMenu();
      lResult = 0;
      return TRUE;
    default:
      break;
  }
  return SOUI::SHostWnd::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
}
