// The account module as the program reads it: versions, web addresses,
// settings and the user and machine identifiers. The module lives in its own
// shared object and takes its values from "config.ini" in
// the per-user data folder; a key that is missing keeps its default.
//
// config.ini holds "key=value" lines (UTF-8; "[section]", ";" and "#" lines
// are skipped; keys are matched without regard to case). The keys and their
// defaults are listed in kAccountDefaults (AccountModule.cpp) and in
// config.ini.default next to this module.
//
// Text results are zero-terminated wide strings owned by the module; they stay
// valid and unchanged for the life of the process, whatever is set or loaded
// later on any thread. Every operation may be called from any thread; Load
// and SetProductPageUrl are meant for the UI thread during start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

#define ACCOUNT_API __attribute__((visibility("default")))

class AccountModule;

class ACCOUNT_API AccountConfig {
 public:
  const wchar_t* GetLatestVersion();
  const wchar_t* GetSiteUrl();
  void SetProductPageUrl(const wchar_t* url);
  const wchar_t* GetProductPageUrl();
  bool IsAdEnabled();
  // Any key of config.ini ("ForceUpdate", "jcurl", "squrl", "LogServer",
  // "SiteRoot" ...); empty when neither the file nor the defaults set it.
  const wchar_t* GetValue(const wchar_t* key);
  bool WantsStartupChecks(int32_t startupValue);

 private:
  friend class AccountModule;
  explicit AccountConfig(AccountModule* owner) : owner_(owner) {}
  AccountModule* owner_;
};

class ACCOUNT_API AccountProduct {
 public:
  const wchar_t* GetCurrentVersion();
  const wchar_t* GetVersionInfo();
  const wchar_t* GetMachineCode();

 private:
  friend class AccountModule;
  explicit AccountProduct(AccountModule* owner) : owner_(owner) {}
  AccountModule* owner_;
};

class ACCOUNT_API AccountUser {
 public:
  const wchar_t* GetUserId();

 private:
  friend class AccountModule;
  explicit AccountUser(AccountModule* owner) : owner_(owner) {}
  AccountModule* owner_;
};

// Opens a web page; the program hands in its own shell so that pages open
// the way every other page does. Returns whether the page was handed on.
typedef bool (*AccountPageOpener)(const wchar_t* url);

class ACCOUNT_API AccountWebHelper {
 public:
  int32_t GetStartupValue(int32_t reserved);
  // "<AdPageRoot>/<path>uid=<user>&mcode=<machine>"
  std::wstring MakeAdPageUrl(const wchar_t* path);
  // "<root>/<path>data=<json, percent-encoded>"
  std::wstring MakeLoginUrl(const wchar_t* json, const wchar_t* path, const wchar_t* root);
  // Opens "<root>/<ServicePagePath>?product=..&tag=..&uid=.." (percent-encoded
  // values); only http and https addresses are opened.
  bool OpenServicePage(const wchar_t* product, const wchar_t* tag, int32_t reserved, const wchar_t* root);
  void SetPageOpener(AccountPageOpener opener);

 private:
  friend class AccountModule;
  explicit AccountWebHelper(AccountModule* owner) : owner_(owner) {}
  AccountModule* owner_;
};

class ACCOUNT_API AccountModule {
 public:
  // The one process-wide module.
  static AccountModule* Instance();

  // The most config.ini may hold; a larger file is not read at all.
  static constexpr size_t kMaxConfigIniBytes = 64 * 1024;

  // Makes the module ready: reads the file over the defaults. A missing or
  // unreadable file, one that is not a regular file (a pipe, a device) or one
  // larger than kMaxConfigIniBytes leaves the defaults (all but a missing one
  // with a line on standard error, said once while the reason stays the
  // same); returns whether the file was read.
  bool Load(const wchar_t* configIniPath);
  // Back to the defaults only (tests); the next refusal is said again.
  void Reset();

  AccountWebHelper* GetWebHelper() { return &webHelper_; }
  AccountConfig* GetConfig() { return &config_; }
  AccountProduct* GetProduct() { return &product_; }
  AccountUser* GetUser() { return &user_; }

  // The value of a key (defaults included); empty when unknown. The text is
  // never changed or freed: a new value of the key is a new text.
  const wchar_t* Value(const std::wstring& key);
  void SetValue(const std::wstring& key, const std::wstring& value);
  AccountPageOpener PageOpener();
  void SetPageOpener(AccountPageOpener opener);

 private:
  AccountModule();
  void ResetLocked();
  // The one kept copy of a text; lives as long as the module.
  const std::wstring* KeepText(const std::wstring& text);

  std::mutex mutex_;
  // Every text ever handed out, each once: a handful of settings, so keeping
  // them all costs little and no caller's pointer can dangle.
  std::set<std::wstring> texts_;
  std::map<std::wstring, const std::wstring*> values_;  // keys in lower case
  std::wstring machineCode_;
  // The last load's line about a refused file; the same one is not repeated.
  std::string lastComplaint_;
  AccountPageOpener opener_ = nullptr;
  AccountWebHelper webHelper_;
  AccountConfig config_;
  AccountProduct product_;
  AccountUser user_;
};
