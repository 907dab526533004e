#include "soui/controls/SAdapterBase.h"

namespace SOUI {

// Until the item windows can measure themselves, an item wants the space offered.
SIZE GetItemDesiredSize(SWindow* pItem, int wid, int hei) { return SIZE{wid, hei}; }

}  // namespace SOUI
