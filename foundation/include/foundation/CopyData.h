// The program's copy-data record and its senders over WM_COPYDATA.
#pragma once

#include <cstdint>

#include "win32/messages.h"
#include "win32/types.h"

// Exchanged between the advertising client, the parts and the main window.
// Its size is the real sizeof (the record carries a pointer and 260 wide
// characters), named once here; receivers compare cbData with it.
struct PartCopyData {
  int32_t command = -1;          // 5: run the script in the advertising view
  wchar_t text[260] = {};        // all zero in the records the program builds
  const wchar_t* script = nullptr;  // valid only while the synchronous send lasts
};
constexpr DWORD kPartCopyDataSize = sizeof(PartCopyData);

// dwData 0, cbData kPartCopyDataSize, lpData the record.
COPYDATASTRUCT& FillCopyData(COPYDATASTRUCT& out, const PartCopyData* record);

// Sends the record synchronously; false for a null window or when the
// receiver answers 0.
bool SendCopyData(const PartCopyData* record, HWND window);
bool SendCopyData(HWND window, const PartCopyData& record);
