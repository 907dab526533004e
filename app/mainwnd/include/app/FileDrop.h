// Dropping files on the main window: the drop target of the host window
// accepts drops over the windows registered with it (the home page, the
// list and the tile view) and hands the names to an IFileDropHandler.
#pragma once

#include <vector>

#include "soui/ISwndContainer.h"
#include "win32/windowing.h"

namespace SOUI {
class SHostWnd;
}

class IFileDropHandler {
 public:
  virtual void OnFileDrop(HDROP drop) = 0;
};

class CDropTarget : public IWin32DropTarget {
 public:
  CDropTarget() = default;
  void SetHost(SOUI::SHostWnd* host) { host_ = host; }
  void SetHandler(IFileDropHandler* handler) { handler_ = handler; }
  // A window (and everything inside it) that accepts drops.
  void AddTarget(SOUI::SWND swnd) { targets_.push_back(swnd); }

  // Over a registered window the cursor shows the link effect, whatever is dragged.
  DWORD DragEnter(HWND hwnd, const std::vector<std::wstring>& paths, POINT screenPt, DWORD keys) override;
  DWORD DragOver(HWND hwnd, POINT screenPt, DWORD keys) override;
  void DragLeave(HWND hwnd) override {}
  // Hands the files to the handler; data that holds no files is refused.
  DWORD Drop(HWND hwnd, const std::vector<std::wstring>& paths, POINT screenPt, DWORD keys) override;

 private:
  bool OverTarget(HWND hwnd, POINT screenPt) const;

  SOUI::SHostWnd* host_ = nullptr;
  IFileDropHandler* handler_ = nullptr;
  std::vector<SOUI::SWND> targets_;
};
