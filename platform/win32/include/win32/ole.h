// COM's base interface, OLE start and end, and drag and drop of files: a
// window registers an IDropTarget, and the native-window driver calls it with
// an IDataObject that serves the dragged files as CF_HDROP.
#pragma once

#include "win32/types.h"

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;  // released, never deleted
};

HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();

// ---- Data objects -----------------------------------------------------------

typedef WORD CLIPFORMAT;
#define CF_HDROP 15  // a drop handle, read with DragQueryFileW

#define DVASPECT_CONTENT 1
#define TYMED_HGLOBAL 1

struct FORMATETC {
  CLIPFORMAT cfFormat;
  void* ptd;
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;
};

// For CF_HDROP, hGlobal is the HDROP. Free it with ReleaseStgMedium, never DragFinish.
struct STGMEDIUM {
  DWORD tymed;
  union {
    HGLOBAL hGlobal;
  };
  IUnknown* pUnkForRelease;
};

void ReleaseStgMedium(STGMEDIUM* medium);

#define DV_E_FORMATETC ((HRESULT)0x80040064)
#define DV_E_TYMED ((HRESULT)0x80040069)

// Only what a drop target reads: the dragged files. Data without files (a link
// from a web page) has no CF_HDROP and GetData fails with DV_E_FORMATETC.
struct IDataObject : IUnknown {
  virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
};

// ---- Drop targets -----------------------------------------------------------

struct POINTL {
  LONG x;
  LONG y;
};

// Effects a drop target answers with.
#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4

// Called on the window's thread; points are in screen coordinates. *effect
// comes in as the effects the source allows and goes out as the target's
// answer; a failed call counts as DROPEFFECT_NONE.
struct IDropTarget : IUnknown {
  virtual HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD keys, POINTL pt, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) = 0;
};

#define DRAGDROP_E_NOTREGISTERED ((HRESULT)0x80040100)
#define DRAGDROP_E_ALREADYREGISTERED ((HRESULT)0x80040101)
#define DRAGDROP_E_INVALIDHWND ((HRESULT)0x80040102)

extern const IID IID_IUnknown;
extern const IID IID_IDataObject;
extern const IID IID_IDropTarget;

// The window holds a reference to its target until RevokeDragDrop, which is
// due before the window is destroyed. A window with a target takes drops
// instead of getting WM_DROPFILES.
HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target);
HRESULT RevokeDragDrop(HWND hwnd);
