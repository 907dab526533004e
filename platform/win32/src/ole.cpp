#include "win32/ole.h"

HRESULT OleInitialize(LPVOID) { return S_OK; }

void OleUninitialize() {}
