// Loader of the crash-dump module "faultkeeper.dll": the module, its export
// and the interface object the export returned. Each step that fails is
// reported in a system message box (caption "提示") and the object stays as
// far as it got.
#pragma once

#include "vendor/Faultkeeper.h"
#include "win32/modules.h"

class CFaultkeeperDll {
 public:
  CFaultkeeperDll();
  // The module stays loaded: it may hold an observer and catch signals.
  virtual ~CFaultkeeperDll() = default;

  // Frees the module when loaded and clears all three; true.
  virtual bool Unload();
  // Unload, then the constructor's steps; true when the interface was obtained.
  virtual bool Reload();
  // Frees the module and clears its handle only; true when nothing was loaded.
  virtual bool FreeModule();
  // Forgets all three without freeing.
  virtual void Reset();
  // Unload without a result.
  virtual void Release();

  IBLLFaultkeepMgrExport* GetManager() const { return m_interface; }

 private:
  void Load();

  HMODULE m_module = nullptr;
  GetBLLFaultkeepMgrExportInterfaceFn m_export = nullptr;
  IBLLFaultkeepMgrExport* m_interface = nullptr;
};
