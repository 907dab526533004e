/*
 * Registers the base SWindow class, then every stock control, with the given registry.
 */
#include "DefaultWindows.h"

#include "soui/SWnd.h"
#include "soui/controls/SStockControls.h"

namespace SOUI {

void RegisterDefaultWindows(SObjectFactoryMgr& factories) {
  factories.TplRegisterFactory<SWindow>();
  RegisterStockControls(factories);
}

}  // namespace SOUI
