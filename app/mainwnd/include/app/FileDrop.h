// Dropping files on the main window: the drop target of the host window
// accepts drops over the windows registered with it (the home page, the
// list and the tile view) and hands the files to an IFileDropHandler.
#pragma once

#include <atomic>
#include <vector>

#include "soui/ISwndContainer.h"
#include "win32/ole.h"
#include "win32/windowing.h"

namespace SOUI {
class SHostWnd;
}

class IFileDropHandler {
 public:
  virtual void OnFileDrop(HDROP drop) = 0;
};

// A member of its window, so references only count: the last Release frees nothing.
class CDropTarget : public IDropTarget {
 public:
  CDropTarget() = default;
  void SetHost(SOUI::SHostWnd* host) { host_ = host; }
  void SetHandler(IFileDropHandler* handler) { handler_ = handler; }
  // A window (and everything inside it) that accepts drops.
  void AddTarget(SOUI::SWND swnd) { targets_.push_back(swnd); }

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }

  // Over a registered window the cursor shows the link effect, whatever is dragged.
  HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override;
  HRESULT DragOver(DWORD keys, POINTL pt, DWORD* effect) override;
  HRESULT DragLeave() override { return S_OK; }
  // Hands the files (CF_HDROP) to the handler; data that holds no files is refused.
  HRESULT Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override;

 private:
  bool OverTarget(POINTL screenPt) const;
  HRESULT Answer(POINTL screenPt, DWORD* effect) const;

  SOUI::SHostWnd* host_ = nullptr;
  IFileDropHandler* handler_ = nullptr;
  std::vector<SOUI::SWND> targets_;
  std::atomic<ULONG> refs_{0};
};
