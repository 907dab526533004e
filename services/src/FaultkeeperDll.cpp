/*
 * Loads faultkeeper.dll at construction, looks up its export and calls it to obtain the interface.
 * At the first step that fails it shows a message box and stops, leaving later members null.
 * Unload frees the module and nulls all three members; Reload repeats Load and reports whether an
 * interface came back. FreeModule releases only the module handle.
 */
#include "services/FaultkeeperDll.h"

#include "win32/msgbox.h"

CFaultkeeperDll::CFaultkeeperDll() { Load(); }

void CFaultkeeperDll::Load() {
  m_module = LoadLibraryW(L"faultkeeper.dll");
  if (!m_module) {
    MessageBoxW(nullptr, L"无法加载DLL,faultkeeper.dll", L"提示", MB_OK);
    return;
  }
  m_export = reinterpret_cast<GetBLLFaultkeepMgrExportInterfaceFn>(
      reinterpret_cast<void*>(GetProcAddress(m_module, FAULTKEEPER_EXPORT_NAME)));
  if (!m_export) {
    MessageBoxW(nullptr, L"无法获取导出函数,getBLLFaultkeepMgrExportInterface", L"提示", MB_OK);
    return;
  }
  m_interface = m_export();
  if (!m_interface) MessageBoxW(nullptr, L"函数返回空,getBLLFaultkeepMgrExportInterface", L"提示", MB_OK);
}

bool CFaultkeeperDll::Unload() {
  if (m_module) FreeLibrary(m_module);
  Reset();
  return true;
}

bool CFaultkeeperDll::Reload() {
  Unload();
  Load();
  return m_interface != nullptr;
}

bool CFaultkeeperDll::FreeModule() {
  if (!m_module) return true;
  BOOL freed = FreeLibrary(m_module);
  m_module = nullptr;
  return freed != FALSE;
}

void CFaultkeeperDll::Reset() {
  m_module = nullptr;
  m_export = nullptr;
  m_interface = nullptr;
}

void CFaultkeeperDll::Release() { Unload(); }
