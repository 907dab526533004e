/*
 * A COM drop target for the main window. Drags anywhere over the host window are accepted only
 * where the point lies in a registered target control or one of its children. DragEnter and
 * DragOver only answer the cursor effect, and Drop hands the dropped files to the handler as an
 * HDROP.
 */
#include "app/FileDrop.h"

#include <algorithm>

#include "soui/SHostWnd.h"
#include "soui/SWnd.h"

HRESULT CDropTarget::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_INVALIDARG;
  if (iid == IID_IUnknown || iid == IID_IDropTarget) {
    *object = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// Walks up from the deepest control under the point, so a drop on a child of a target, such as a
// row of the list, counts as a drop on the target.
bool CDropTarget::OverTarget(POINTL screenPt) const {
  if (!host_ || !host_->m_hWnd) return false;
  POINT pt{screenPt.x, screenPt.y};
  ScreenToClient(host_->m_hWnd, &pt);
  for (SOUI::SWindow* w = host_->GetRoot()->SwndFromPoint(pt); w; w = w->GetParent()) {
    if (std::find(targets_.begin(), targets_.end(), w->GetSwnd()) != targets_.end()) return true;
  }
  return false;
}

HRESULT CDropTarget::Answer(POINTL screenPt, DWORD* effect) const {
  if (!effect) return E_INVALIDARG;
  *effect = OverTarget(screenPt) ? DROPEFFECT_LINK : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT CDropTarget::DragEnter(IDataObject*, DWORD, POINTL pt, DWORD* effect) { return Answer(pt, effect); }

HRESULT CDropTarget::DragOver(DWORD, POINTL pt, DWORD* effect) { return Answer(pt, effect); }

// The effect is cleared first, so each early return reports that nothing was dropped.
HRESULT CDropTarget::Drop(IDataObject* data, DWORD, POINTL pt, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  if (!data || !OverTarget(pt)) return S_OK;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  // Data without files (a link from a web page) is refused without a word.
  if (FAILED(data->GetData(&format, &medium))) return S_OK;
  if (handler_) handler_->OnFileDrop(static_cast<HDROP>(medium.hGlobal));
  // ReleaseStgMedium frees the HDROP after the handler returns, so the handler must read the files
  // during the call.
  ReleaseStgMedium(&medium);
  *effect = DROPEFFECT_LINK;
  return S_OK;
}
