// Events of the stock controls beyond the core's.
#pragma once

#include "soui/SEvents.h"

namespace SOUI {

class SWindow;

enum SCtrlEventId {
  EVT_ITEMPANEL_CLICK = 10007,
  EVT_ITEMPANEL_DBCLICK = 10008,
  EVT_ITEMPANEL_RCLICK = 10009,
  EVT_TAB_SELCHANGING = 11000,
  EVT_TAB_SELCHANGED = 11001,
  EVT_LV_SELCHANGING = 15100,
  EVT_SLIDER_POS = 17000,
  EVT_HEADER_CLICK = 18000,
  EVT_HEADER_ITEMCHANGING = 18001,
  EVT_HEADER_ITEMCHANGED = 18002,
  EVT_HEADER_ITEMSWAP = 18003,
  EVT_CB_DROPDOWN = 19001,
};

// An item panel was clicked: the sender is the panel ("itemPanel"); the row
// is its item index.
struct EventItemPanelClick : TplEventArgs<EVT_ITEMPANEL_CLICK> {
  using TplEventArgs::TplEventArgs;
  int iItem = -1;
};

struct EventTabSelChanging : TplEventArgs<EVT_TAB_SELCHANGING> {
  using TplEventArgs::TplEventArgs;
  int uOldSel = -1;
  int uNewSel = -1;
  BOOL bCancel = FALSE;
};
struct EventTabSelChanged : TplEventArgs<EVT_TAB_SELCHANGED> {
  using TplEventArgs::TplEventArgs;
  int uOldSel = -1;
  int uNewSel = -1;
};

struct EventLVSelChanging : TplEventArgs<EVT_LV_SELCHANGING> {
  using TplEventArgs::TplEventArgs;
  int iOldSel = -1;
  int iNewSel = -1;
  BOOL bCancel = FALSE;
};

struct EventSliderPos : TplEventArgs<EVT_SLIDER_POS> {
  using TplEventArgs::TplEventArgs;
  int nPos = 0;
};

// "on_header_click": a column was clicked.
struct EventHeaderClick : TplEventArgs<EVT_HEADER_CLICK> {
  using TplEventArgs::TplEventArgs;
  int iItem = -1;
};
// A column's width is being dragged (cxy: the new width).
struct EventHeaderItemChanging : TplEventArgs<EVT_HEADER_ITEMCHANGING> {
  using TplEventArgs::TplEventArgs;
  int iItem = -1;
  int nWidth = 0;
};
struct EventHeaderItemChanged : TplEventArgs<EVT_HEADER_ITEMCHANGED> {
  using TplEventArgs::TplEventArgs;
  int iItem = -1;
  int nWidth = 0;
};
// Two columns changed places (display order).
struct EventHeaderItemSwap : TplEventArgs<EVT_HEADER_ITEMSWAP> {
  using TplEventArgs::TplEventArgs;
  int iOldIndex = -1;
  int iNewIndex = -1;
};

struct EventCBDropdown : TplEventArgs<EVT_CB_DROPDOWN> {
  using TplEventArgs::TplEventArgs;
  SWindow* pDropDown = nullptr;
};

}  // namespace SOUI
