#include "DefaultWindows.h"

namespace SOUI {

void RegisterDefaultWindows(SObjectFactoryMgr& factories) {}

}  // namespace SOUI
