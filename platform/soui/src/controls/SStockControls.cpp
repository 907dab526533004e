/*
 * Registers every stock control type with the given object factory manager, so that the manager
 * can create each of them. Each TplRegisterFactory call adds one type. A control type left out of
 * this list cannot be created through the manager, even when its header is included above.
 */
#include "soui/controls/SStockControls.h"

#include "soui/controls/SCaption.h"
#include "soui/controls/SCheckRadio.h"
#include "soui/controls/SComboBox.h"
#include "soui/controls/SCommonControls.h"
#include "soui/controls/SEdit.h"
#include "soui/controls/SHeaderCtrl.h"
#include "soui/controls/SMCListView.h"
#include "soui/controls/SListView.h"
#include "soui/controls/SPanel.h"
#include "soui/controls/SSliderBar.h"
#include "soui/controls/STabCtrl.h"

namespace SOUI {

void RegisterStockControls(SObjectFactoryMgr& f) {
  f.TplRegisterFactory<SStatic>();
  f.TplRegisterFactory<SLink>();
  f.TplRegisterFactory<SImageWnd>();
  f.TplRegisterFactory<SButton>();
  f.TplRegisterFactory<SImageButton>();
  f.TplRegisterFactory<SCaption>();
  f.TplRegisterFactory<SCheckBox>();
  f.TplRegisterFactory<SRadioBox>();
  f.TplRegisterFactory<SSliderBar>();
  f.TplRegisterFactory<STabCtrl>();
  f.TplRegisterFactory<STabPage>();
  f.TplRegisterFactory<SEdit>();
  f.TplRegisterFactory<SComboBox>();
  f.TplRegisterFactory<SPanel>();
  f.TplRegisterFactory<SListView>();
  f.TplRegisterFactory<STileView>();
  f.TplRegisterFactory<SHeaderCtrl>();
  f.TplRegisterFactory<SMCListView>();
  f.TplRegisterFactory<SSkinScrollbar>();
}

}  // namespace SOUI
