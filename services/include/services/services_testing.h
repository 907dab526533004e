// Tests only: the queues of the download manager of
// services/CurlHttpFileMgr.h. Product code may not include this header, only
// the module's own sources that define these (see cmake/LayerCheck.cmake).
#pragma once

#include <cstddef>

#include "services/CurlHttpFileMgr.h"

struct CCurlHttpFileMgrTesting {
  // Downloads queued and not yet taken by the dispatcher.
  static size_t WaitingCount(CCurlHttpFileMgr& mgr);
  // Downloads taken and not yet finished.
  static size_t RunningCount(CCurlHttpFileMgr& mgr);
};
