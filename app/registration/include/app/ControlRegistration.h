// The program's own window and skin classes, registered with the toolkit's
// factory registry right after the application object exists and before any
// resource or layout is loaded.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "soui/SObjectFactory.h"

namespace app {

struct OwnClassRow {
  LPCWSTR xmlName;  // as the layouts write it
  std::shared_ptr<SOUI::IObjectFactory> factory;
};

// The own classes in registration order.
const std::vector<OwnClassRow>& OwnClassTable();

// Registers every row in order, never replacing a class already registered
// under the same name; loadWebEngine runs after "captionex", so that the
// engine's functions are there before the web view class is registered.
void RegisterOwnClasses(SOUI::SObjectFactoryMgr& factories, const std::function<void()>& loadWebEngine);

}  // namespace app
