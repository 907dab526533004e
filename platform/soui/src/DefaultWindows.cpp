#include "DefaultWindows.h"

#include "soui/SCaption.h"
#include "soui/SWnd.h"

namespace SOUI {

void RegisterDefaultWindows(SObjectFactoryMgr& factories) {
  factories.TplRegisterFactory<SWindow>();
  factories.TplRegisterFactory<SCaption>();
}

}  // namespace SOUI
