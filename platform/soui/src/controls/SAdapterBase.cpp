/*
 * An item's desired size, or the passed width and height when the item is null.
 */
#include "soui/controls/SAdapterBase.h"

#include "soui/SWnd.h"

namespace SOUI {

SIZE GetItemDesiredSize(SWindow* pItem, int wid, int hei) {
  return pItem ? pItem->GetDesiredSize(wid, hei) : SIZE{wid, hei};
}

}  // namespace SOUI
