// The toolkit's own window classes, registered by every application object.
#pragma once

#include "soui/SObjectFactory.h"

namespace SOUI {
void RegisterDefaultWindows(SObjectFactoryMgr& factories);
}
