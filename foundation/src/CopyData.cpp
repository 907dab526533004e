/*
 * Sends a PartCopyData record to a window with WM_COPYDATA through a COPYDATASTRUCT that only
 * borrows it for the blocking send. True means the receiver returned nonzero.
 */
#include "foundation/CopyData.h"

COPYDATASTRUCT& FillCopyData(COPYDATASTRUCT& out, const PartCopyData* record) {
  out.dwData = 0;
  out.cbData = kPartCopyDataSize;
  out.lpData = const_cast<PartCopyData*>(record);
  return out;
}

bool SendCopyData(const PartCopyData* record, HWND window) {
  if (!window) return false;
  COPYDATASTRUCT cds;
  FillCopyData(cds, record);
  return SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)) != 0;
}

bool SendCopyData(HWND window, const PartCopyData& record) { return SendCopyData(&record, window); }
