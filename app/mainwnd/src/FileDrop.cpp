#include "app/FileDrop.h"

#include <algorithm>

#include "soui/SHostWnd.h"
#include "soui/SWnd.h"

bool CDropTarget::OverTarget(HWND hwnd, POINT screenPt) const {
  if (!host_) return false;
  POINT pt = screenPt;
  ScreenToClient(hwnd, &pt);
  for (SOUI::SWindow* w = host_->GetRoot()->SwndFromPoint(pt); w; w = w->GetParent()) {
    if (std::find(targets_.begin(), targets_.end(), w->GetSwnd()) != targets_.end()) return true;
  }
  return false;
}

DWORD CDropTarget::DragEnter(HWND hwnd, const std::vector<std::wstring>&, POINT screenPt, DWORD) {
  return OverTarget(hwnd, screenPt) ? DROPEFFECT_LINK : DROPEFFECT_NONE;
}

DWORD CDropTarget::DragOver(HWND hwnd, POINT screenPt, DWORD) {
  return OverTarget(hwnd, screenPt) ? DROPEFFECT_LINK : DROPEFFECT_NONE;
}

DWORD CDropTarget::Drop(HWND hwnd, const std::vector<std::wstring>& paths, POINT screenPt, DWORD) {
  // Data without files (a link from a web page) is refused without a word.
  if (paths.empty() || !OverTarget(hwnd, screenPt)) return DROPEFFECT_NONE;
  if (handler_) {
    POINT pt = screenPt;
    ScreenToClient(hwnd, &pt);
    HDROP drop = Win32CreateDrop(paths, pt);
    handler_->OnFileDrop(drop);
    DragFinish(drop);
  }
  return DROPEFFECT_LINK;
}
