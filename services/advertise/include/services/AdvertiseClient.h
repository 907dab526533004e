// The client between the advertising page, the advertising module and the
// main window: the page's native function "adClick" hands clicks to the
// module; the module's status texts come back as "adStatus('...')" scripts,
// sent synchronously to the main window in a copy-data record, which the
// bottom bar runs in its web view.
#pragma once

#include <atomic>
#include <string>

#include "vendor/Advertise.h"
#include "win32/modules.h"
#include "wke/wke.h"

namespace SOUI {
class SWkeWebkit;
}

class CBLLAdvertiseUI;

// Joined by the bottom bar: told on the UI thread before each click goes on.
class IBLLAdvertiseUI {
 public:
  virtual void OnBeforeAdClick(CBLLAdvertiseUI* client) = 0;

 protected:
  ~IBLLAdvertiseUI() = default;
};

// Loads "pellaro.dll" (the program folder's pellaro.so) and its two exports.
// A missing module or export is reported in a system message box, and then
// the process ends with code 0: the program does not run without it.
class CBLLAdvertiseMgrLoader {
 public:
  CBLLAdvertiseMgrLoader();
  // The release export (when the manager was taken), then the module is freed.
  virtual ~CBLLAdvertiseMgrLoader();
  CBLLAdvertiseMgrLoader(const CBLLAdvertiseMgrLoader&) = delete;
  CBLLAdvertiseMgrLoader& operator=(const CBLLAdvertiseMgrLoader&) = delete;

  // The module's manager, taken once (the module counts each get against a release).
  AdvertiseManager* GetManager() {
    if (!manager_ && getManager_) manager_ = getManager_();
    return manager_;
  }

 private:
  HMODULE module_ = nullptr;
  AdvertiseManager* manager_ = nullptr;
  FN_getBLLAdvertiseMgrDLL getManager_ = nullptr;
  FN_releaseBLLAdvertiseMgrDLL releaseManager_ = nullptr;
};

class CBLLAdvertiseUI : public IBLLAdvertiseMgrInterface {
 public:
  CBLLAdvertiseUI();
  explicit CBLLAdvertiseUI(SOUI::SWkeWebkit* webView);
  // Stops sending, waits for a status send under way (serving it), stops the
  // manager's reports to this client, then releases the module.
  virtual ~CBLLAdvertiseUI();
  CBLLAdvertiseUI(const CBLLAdvertiseUI&) = delete;
  CBLLAdvertiseUI& operator=(const CBLLAdvertiseUI&) = delete;

  // From the module's thread: the status as a script, sent to the host window.
  void OnAdStatus(const wchar_t* status) override;
  // Binds the page's "adClick" (target, tag, extra) in the engine; true.
  virtual bool BindJs();

  SOUI::SWkeWebkit* GetWebView() const { return webView_; }
  void SetWebView(SOUI::SWkeWebkit* webView) { webView_ = webView; }
  void SetHostWnd(HWND hostWnd) { hostWnd_.store(hostWnd); }
  void SetAdUI(IBLLAdvertiseUI* adUI) { adUI_ = adUI; }
  AdvertiseManager* GetManager() const { return manager_; }
  // The constructor's steps after the loader again: the manager, this as its
  // observer, no ad UI.
  void Init();

  // The page's adClick(target, tag, extra), on the UI thread.
  static jsValue OnJsAdClick(jsExecState es, void* param);

 private:
  SOUI::SWkeWebkit* webView_ = nullptr;
  std::atomic<HWND> hostWnd_{nullptr};
  IBLLAdvertiseUI* adUI_ = nullptr;
  AdvertiseManager* manager_ = nullptr;
  CBLLAdvertiseMgrLoader loader_;
  std::atomic<int> sending_{0};  // status sends under way
};

// "adStatus('<status>')" with the status escaped as the body of a
// single-quoted script string.
std::wstring MakeAdStatusScript(const std::wstring& status);
