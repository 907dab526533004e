#include "DefaultWindows.h"

#include "soui/SWnd.h"

namespace SOUI {

void RegisterDefaultWindows(SObjectFactoryMgr& factories) { factories.TplRegisterFactory<SWindow>(); }

}  // namespace SOUI
