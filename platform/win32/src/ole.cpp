/*
 * Supplies the small part of OLE the layer needs: fixed interface IDs, no-op OLE start-up and
 * shutdown, a data object that hands out one file drop list, and per-window drop-target
 * registration kept on the window record under g_lock. A medium from GetData holds a reference on
 * its data object until ReleaseStgMedium drops it. RegisterDragDrop keeps one reference on the
 * target until RevokeDragDrop releases it.
 */
#include "win32/ole.h"

#include "ref_counted.h"
#include "window_internal.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

HRESULT OleInitialize(LPVOID) { return S_OK; }

void OleUninitialize() {}

namespace win32_internal {
namespace {

// Owns one drop handle for the files; a medium handed out keeps the object
// (and so the handle) alive until ReleaseStgMedium.
class FileDataObject : public RefCounted<IDataObject> {
 public:
  // With no paths drop_ stays null, and GetData then answers DV_E_FORMATETC to every request.
  FileDataObject(const std::vector<std::wstring>& paths, POINT clientPt)
      : drop_(paths.empty() ? nullptr : Win32CreateDrop(paths, clientPt)) {}

  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!format || !medium) return E_INVALIDARG;
    if (format->cfFormat != CF_HDROP || !drop_) return DV_E_FORMATETC;
    if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    medium->tymed = TYMED_HGLOBAL;
    // The handle is lent, not copied: the caller must not free it, because the destructor finishes
    // it once the last reference goes.
    medium->hGlobal = drop_;
    medium->pUnkForRelease = this;
    AddRef();
    return S_OK;
  }

 protected:
  ~FileDataObject() override {
    if (drop_) DragFinish(drop_);
  }
  const IID& OwnIid() const override { return IID_IDataObject; }

 private:
  HDROP drop_;
};

}  // namespace

IDataObject* CreateFileDataObject(const std::vector<std::wstring>& paths, POINT clientPt) {
  return new FileDataObject(paths, clientPt);
}

}  // namespace win32_internal

using namespace win32_internal;

void ReleaseStgMedium(STGMEDIUM* medium) {
  // Every medium this layer hands out is freed by its releaser.
  if (!medium) return;
  // Releasing the owner may destroy the data object and so free hGlobal; both fields are then
  // cleared, so a second call does nothing.
  if (medium->pUnkForRelease) medium->pUnkForRelease->Release();
  medium->pUnkForRelease = nullptr;
  medium->hGlobal = nullptr;
}

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target) {
  if (!target) return E_INVALIDARG;
  bool native;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindLocked(hwnd);
    if (!w) return DRAGDROP_E_INVALIDHWND;
    if (w->dropTarget) return DRAGDROP_E_ALREADYREGISTERED;
    target->AddRef();
    w->dropTarget = target;
    // The driver is called after the lock is dropped, so it never runs while g_lock is held.
    native = w->native;
  }
  if (native)
    if (IWin32Driver* d = Driver()) d->AcceptFiles(hwnd, true);
  return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd) {
  IDropTarget* target;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Window* w = FindLocked(hwnd);
    if (!w) return DRAGDROP_E_INVALIDHWND;
    if (!w->dropTarget) return DRAGDROP_E_NOTREGISTERED;
    target = w->dropTarget;
    w->dropTarget = nullptr;
  }
  // Release runs outside the lock because it may destroy the target and run its code.
  target->Release();
  return S_OK;
}
