// OLE start and end. Drag and drop goes through the window layer's drop
// targets, so there is nothing to set up; the calls keep the start-up order.
#pragma once

#include "win32/types.h"

HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();
