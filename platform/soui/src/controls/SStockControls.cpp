#include "soui/controls/SStockControls.h"

#include "soui/controls/SCommonControls.h"

namespace SOUI {

void RegisterStockControls(SObjectFactoryMgr& f) {
  f.TplRegisterFactory<SStatic>();
  f.TplRegisterFactory<SLink>();
  f.TplRegisterFactory<SImageWnd>();
  f.TplRegisterFactory<SButton>();
  f.TplRegisterFactory<SImageButton>();
}

}  // namespace SOUI
