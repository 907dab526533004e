#include "services/AdvertiseClient.h"

#include <cstdio>
#include <cstdlib>

#include "wke/WkeLoader.h"
#include "foundation/CopyData.h"
#include "foundation/WideFormat.h"
#include "win32/messages.h"
#include "win32/msgbox.h"

namespace {

// adClick(target, tag, extra).
constexpr int kAdClickArgs = 3;

template <typename Fn>
Fn ExportAs(FARPROC proc) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

// The program cannot run without the module: say so, then end at once.
[[noreturn]] void EndForMissingModule(LPCWSTR text) {
  MessageBoxW(nullptr, text, L"提示", MB_OK);
  std::fflush(nullptr);
  std::_Exit(0);
}

std::wstring EscapeScriptString(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'\'': out += L"\\'"; break;
      case L'\r': out += L"\\r"; break;
      case L'\n': out += L"\\n"; break;
      case 0x2028: out += L"\\u2028"; break;
      case 0x2029: out += L"\\u2029"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::wstring MakeAdStatusScript(const std::wstring& status) {
  return FormatWide(L"adStatus('%s')", EscapeScriptString(status).c_str());
}

// ---- Loader -------------------------------------------------------------------

CBLLAdvertiseMgrLoader::CBLLAdvertiseMgrLoader() {
  // The program folder's module (a relative name never searches elsewhere).
  module_ = LoadLibraryW(L"./pellaro.dll");
  if (!module_) EndForMissingModule(L"错误:无法加载pellaro模块,请重新安装程序");
  getManager_ = ExportAs<FN_getBLLAdvertiseMgrDLL>(GetProcAddress(module_, "getBLLAdvertiseMgrDLL"));
  releaseManager_ = ExportAs<FN_releaseBLLAdvertiseMgrDLL>(GetProcAddress(module_, "releaseBLLAdvertiseMgrDLL"));
  if (!getManager_ || !releaseManager_) EndForMissingModule(L"错误:无法获取pellaro模块的函数,请重新安装程序");
}

CBLLAdvertiseMgrLoader::~CBLLAdvertiseMgrLoader() {
  if (manager_ && releaseManager_) releaseManager_();
  if (module_) FreeLibrary(module_);
  module_ = nullptr;
}

// ---- Client -------------------------------------------------------------------

CBLLAdvertiseUI::CBLLAdvertiseUI() { Init(); }

CBLLAdvertiseUI::CBLLAdvertiseUI(SOUI::SWkeWebkit* webView) : webView_(webView) { Init(); }

void CBLLAdvertiseUI::Init() {
  manager_ = loader_.GetManager();
  if (manager_) manager_->SetObserver(this);
  adUI_ = nullptr;
}

CBLLAdvertiseUI::~CBLLAdvertiseUI() {
  // No new sends; a send under way waits for this (the UI) thread, so serve
  // it here, or the module's thread and the release below would wait forever.
  hostWnd_.store(nullptr);
  while (sending_.load() > 0) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    if (sending_.load() > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
  }
  // Another client may share the manager: it must not call this one again.
  // A report that starts now finds no host window, so this never waits on the UI.
  if (manager_) manager_->RemoveObserver(this);
  // The loader's destructor releases the manager: its thread ends first.
}

// The count is the arguments the function reads: the engine passes no more.
bool CBLLAdvertiseUI::BindJs() {
  if (wke::wkeJsBindFunction) wke::wkeJsBindFunction("adClick", &CBLLAdvertiseUI::OnJsAdClick, this, kAdClickArgs);
  return true;
}

jsValue CBLLAdvertiseUI::OnJsAdClick(jsExecState es, void* param) {
  auto* self = static_cast<CBLLAdvertiseUI*>(param);
  if (self && self->adUI_) self->adUI_->OnBeforeAdClick(self);
  std::wstring args[kAdClickArgs];
  for (int i = 0; i < kAdClickArgs; ++i) {
    if (!wke::jsArg || !wke::jsToStringW) break;
    // The engine's text lives only during this call: copy it.
    if (const WCHAR* text = wke::jsToStringW(es, wke::jsArg(es, i))) args[i] = text;
  }
  if (self && self->manager_ && !args[0].empty())
    self->manager_->OnAdClick(args[0].c_str(), args[1].c_str(), args[2].c_str());
  return wke::jsUndefined ? wke::jsUndefined() : 0;
}

void CBLLAdvertiseUI::OnAdStatus(const wchar_t* status) {
  // Counted before the window is read, so the destructor sees every send that may start.
  sending_.fetch_add(1);
  if (HWND host = hostWnd_.load()) {
    const std::wstring script = MakeAdStatusScript(status ? status : L"");
    PartCopyData record;
    record.command = 5;
    record.script = script.c_str();
    // Synchronous: the record and the script live until the UI thread has run it.
    SendCopyData(host, record);
  }
  sending_.fetch_sub(1);
}
