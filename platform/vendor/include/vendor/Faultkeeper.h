// The crash-dump module "faultkeeper" as the program uses it: the
// export hands out an interface object, whose first operation gives the
// manager, whose first operation registers the crash observer. On a fatal
// signal the module calls the observer once, on a reporting thread of its
// own, with a text that describes the crash (narrow, ANSI), waits for it to
// return (at most the observer wait), then lets the original signal end the
// process as usual.
#pragma once

#include <cstdint>

class CFaultkeepObserverBase {
 public:
  // reserved: ignored by observers. Returns 1 when the report was handled.
  virtual int OnCrash(int32_t reserved, const char* crashText) = 0;
};

class IBLLFaultkeepMgr {
 public:
  // Registers the observer (null removes it); the module keeps the pointer,
  // so the observer must outlive the process's last crash chance.
  virtual bool RegisterObserver(CFaultkeepObserverBase* observer) = 0;
  // How long a crashed thread waits for the observer (30 s unless set; a
  // value that is not positive restores that).
  virtual void SetObserverWait(int32_t milliseconds) = 0;
};

class IBLLFaultkeepMgrExport {
 public:
  virtual IBLLFaultkeepMgr* GetManager() = 0;
};

#define FAULTKEEPER_EXPORT_NAME "getBLLFaultkeepMgrExportInterface"
typedef IBLLFaultkeepMgrExport* (*GetBLLFaultkeepMgrExportInterfaceFn)();

extern "C" __attribute__((visibility("default"))) IBLLFaultkeepMgrExport* getBLLFaultkeepMgrExportInterface();
