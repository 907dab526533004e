// Drop targets in the driver tests: the IUnknown share, and the files a data
// object serves as CF_HDROP.
#pragma once

#include <string>
#include <vector>

#include "win32/windows.h"

// GetData's answer for CF_HDROP and, when it succeeds, the files it holds.
struct DroppedFiles {
  HRESULT hr = E_FAIL;
  std::vector<std::wstring> paths;
};

inline DroppedFiles ReadDroppedFiles(IDataObject* data) {
  DroppedFiles out;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  out.hr = data->GetData(&format, &medium);
  if (FAILED(out.hr)) return out;
  auto drop = static_cast<HDROP>(medium.hGlobal);
  for (UINT i = 0, n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0); i < n; ++i) {
    std::wstring name(DragQueryFileW(drop, i, nullptr, 0), L'\0');
    DragQueryFileW(drop, i, name.data(), (UINT)name.size() + 1);
    out.paths.push_back(name);
  }
  ReleaseStgMedium(&medium);
  return out;
}

// Lives on the test's stack: references only count, so a test can see the
// window layer give back each one it took.
class CountedDropTarget : public IDropTarget {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    bool ours = iid == IID_IUnknown || iid == IID_IDropTarget;
    *object = ours ? static_cast<IDropTarget*>(this) : nullptr;
    if (ours) AddRef();
    return ours ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  ULONG refs = 0;
};
