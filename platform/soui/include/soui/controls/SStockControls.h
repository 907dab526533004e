// Registers every stock control class with a factory registry; the
// application object calls it with its own registry.
#pragma once

#include "soui/SObjectFactory.h"

namespace SOUI {
void RegisterStockControls(SObjectFactoryMgr& factories);
}
