// The account module: defaults, config.ini over them, and the few
// addresses the module builds itself.
#include "vendor/AccountModule.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <sstream>
#include <string>

#include "OpenInBrowser.h"
#include "WebAddress.h"
#include "WideUtf8.h"

namespace {

struct AccountDefault {
  const wchar_t* key;
  const wchar_t* value;
};

// Every setting the program reads, with its value when config.ini is silent.
const AccountDefault kAccountDefaults[] = {
    {L"SiteRoot", L"https://www.orvalo.com"},          // the web site without a path
    {L"SiteUrl", L"https://www.orvalo.com"},           // the web-site address shown and opened
    {L"ProductPageUrl", L"https://www.orvalo.com/zoomdeck"},
    {L"CommunityUrl", L"https://www.orvalo.com/community"},
    {L"AccountSiteRoot", L"https://user.orvalo.com"},  // login and service pages
    {L"LoginSourceKey", L"zoomdeck"},
    {L"ServicePagePath", L"Index/service"},
    {L"AdPageRoot", L"https://ad.orvalo.com"},
    {L"LogServer", L"https://log.orvalo.com/DoLoadLog.php"},
    {L"CompanyName", L"Orvalo"},
    {L"CurrentVersion", L"426"},
    {L"LatestVersion", L"426"},
    {L"VersionInfo", L"1.0.426"},
    {L"MachineCode", L""},  // empty: derived from this machine's id (MachineCodeOfSystem)
    {L"UserId", L""},
    {L"AdEnabled", L"0"},
    {L"StartupChecks", L"1"},
    {L"ForceUpdate", L""},
    {L"jcurl", L""},
    {L"squrl", L""},
};

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

std::wstring Trim(const std::wstring& text) {
  const wchar_t* blanks = L" \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::wstring::npos) return std::wstring();
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// The application id that keys the machine code: every program derives its
// own identifier from the machine id, so codes of different programs cannot
// be matched with each other or with the machine id itself.
const char kMachineCodeAppId[] = "f7876de35dd04dd3b265a9c01bd76c49";

// 32 hexadecimal digits as 16 bytes; false for anything else.
bool ParseId128(const std::string& text, guint8 (&out)[16]) {
  if (text.size() != 32) return false;
  for (size_t i = 0; i < 16; ++i) {
    int high = g_ascii_xdigit_value(text[2 * i]), low = g_ascii_xdigit_value(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    out[i] = static_cast<guint8>(high << 4 | low);
  }
  return true;
}

// The machine id must not leave the machine: the code sent with reports is
// HMAC-SHA256 keyed with the machine id over the application id, cut to 128
// bits and marked as a version-4 UUID (the form systemd gives application-
// specific machine ids, so `systemd-id128 machine-id --app-specific=` agrees).
std::wstring MachineCodeOfSystem() {
  std::string machineId;
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(path);
    if (in && std::getline(in, machineId) && !machineId.empty()) break;
    machineId.clear();
  }
  if (machineId.empty()) return std::wstring();
  guint8 key[16], app[16];
  if (!ParseId128(kMachineCodeAppId, app)) return std::wstring();
  GHmac* hmac = ParseId128(machineId, key)
                    ? g_hmac_new(G_CHECKSUM_SHA256, key, sizeof key)
                    : g_hmac_new(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(machineId.data()), machineId.size());
  g_hmac_update(hmac, app, sizeof app);
  guint8 digest[32];
  gsize length = sizeof digest;
  g_hmac_get_digest(hmac, digest, &length);
  g_hmac_unref(hmac);
  digest[6] = static_cast<guint8>((digest[6] & 0x0F) | 0x40);
  digest[8] = static_cast<guint8>((digest[8] & 0x3F) | 0x80);
  static const wchar_t hex[] = L"0123456789abcdef";
  std::wstring code;
  for (size_t i = 0; i < 16; ++i) {
    code += hex[digest[i] >> 4];
    code += hex[digest[i] & 15];
  }
  return code;
}

std::wstring PercentEncode(const std::wstring& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string bytes = WideToUtf8(text);
  std::wstring out;
  for (unsigned char c : bytes) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<wchar_t>(c);
    } else {
      out += L'%';
      out += static_cast<wchar_t>(hex[c >> 4]);
      out += static_cast<wchar_t>(hex[c & 15]);
    }
  }
  return out;
}

std::wstring JoinUrl(const std::wstring& root, const std::wstring& path) {
  std::wstring base = root;
  while (!base.empty() && base.back() == L'/') base.pop_back();
  std::wstring tail = path;
  while (!tail.empty() && tail.front() == L'/') tail.erase(0, 1);
  return base + L"/" + tail;
}

bool IsWebAddress(const std::wstring& url) { return WebSchemeLength(WideToUtf8(url)) != 0; }

// Hands a web address to the desktop's opener; true once the opener ran,
// whatever it reported.
bool OpenWithDesktop(const wchar_t* url) {
  return url && IsWebAddress(url) && OpenInBrowser(WideToUtf8(url)) != BrowserLaunch::NotStarted;
}

// The whole settings file, when it is a regular file of at most
// kMaxConfigIniBytes. A pipe is never waited on and a device never read (a
// link to /dev/zero would fill memory); anything refused leaves the defaults,
// and `complaint` gets the line that says why. A missing file is no news:
// start-up asks for it.
bool ReadSettingsFile(const std::string& path, std::string& content, std::string& complaint) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT)
      complaint = "config.ini: cannot open " + path + " (" + std::strerror(errno) + "); the defaults apply\n";
    return false;
  }
  struct stat st {};
  const char* refusal = nullptr;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) refusal = "is not a regular file";
  else if (st.st_size > static_cast<off_t>(AccountModule::kMaxConfigIniBytes)) refusal = "is too large";
  // The file may grow while it is read: never more than the limit and one byte.
  std::string bytes;
  char buffer[4096];
  while (!refusal) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) refusal = "cannot be read";
    if (got <= 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
    if (bytes.size() > AccountModule::kMaxConfigIniBytes) refusal = "is too large";
  }
  close(fd);
  if (refusal) {
    complaint = "config.ini: " + path + " " + refusal + " (only a regular file of at most " +
                std::to_string(AccountModule::kMaxConfigIniBytes) + " bytes is read); the defaults apply\n";
    return false;
  }
  content.swap(bytes);
  return true;
}

}  // namespace

AccountModule* AccountModule::Instance() {
  static AccountModule* module = new AccountModule();  // lives until the process ends
  return module;
}

AccountModule::AccountModule() : webHelper_(this), config_(this), product_(this), user_(this) {
  ResetLocked();
}

const std::wstring* AccountModule::KeepText(const std::wstring& text) { return &*texts_.insert(text).first; }

void AccountModule::ResetLocked() {
  values_.clear();
  for (const AccountDefault& d : kAccountDefaults) values_[Lower(d.key)] = KeepText(d.value);
  if (machineCode_.empty()) machineCode_ = MachineCodeOfSystem();
  values_[L"machinecode"] = KeepText(machineCode_);
}

void AccountModule::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  ResetLocked();
  lastComplaint_.clear();
}

bool AccountModule::Load(const wchar_t* configIniPath) {
  std::lock_guard<std::mutex> lock(mutex_);
  ResetLocked();
  if (!configIniPath || !*configIniPath) return false;
  std::string content;
  std::string complaint;
  const bool read = ReadSettingsFile(WideToUtf8(configIniPath), content, complaint);
  // Start-up loads the file more than once: the same complaint is said once.
  if (!complaint.empty() && complaint != lastComplaint_) std::fputs(complaint.c_str(), stderr);
  lastComplaint_ = complaint;
  if (!read) return false;
  std::istringstream in(content);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // byte-order mark
    first = false;
    std::wstring text = Trim(Utf8ToWide(line));
    if (text.empty() || text[0] == L';' || text[0] == L'#' || text[0] == L'[') continue;
    size_t eq = text.find(L'=');
    if (eq == std::wstring::npos) continue;
    std::wstring key = Lower(Trim(text.substr(0, eq)));
    if (key.empty()) continue;
    values_[key] = KeepText(Trim(text.substr(eq + 1)));
  }
  // An empty machine code in the file still means "this machine".
  if (values_[L"machinecode"]->empty()) values_[L"machinecode"] = KeepText(machineCode_);
  return true;
}

const wchar_t* AccountModule::Value(const std::wstring& key) {
  static const wchar_t kEmpty[] = L"";
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(Lower(key));
  return it == values_.end() ? kEmpty : it->second->c_str();
}

void AccountModule::SetValue(const std::wstring& key, const std::wstring& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_[Lower(key)] = KeepText(value);
}

AccountPageOpener AccountModule::PageOpener() {
  std::lock_guard<std::mutex> lock(mutex_);
  return opener_ ? opener_ : &OpenWithDesktop;
}

void AccountModule::SetPageOpener(AccountPageOpener opener) {
  std::lock_guard<std::mutex> lock(mutex_);
  opener_ = opener;
}

// ---- AccountConfig -----------------------------------------------------------

const wchar_t* AccountConfig::GetLatestVersion() { return owner_->Value(L"LatestVersion"); }
const wchar_t* AccountConfig::GetSiteUrl() { return owner_->Value(L"SiteUrl"); }
void AccountConfig::SetProductPageUrl(const wchar_t* url) { owner_->SetValue(L"ProductPageUrl", url ? url : L""); }
const wchar_t* AccountConfig::GetProductPageUrl() { return owner_->Value(L"ProductPageUrl"); }

bool AccountConfig::IsAdEnabled() {
  std::wstring value = Lower(owner_->Value(L"AdEnabled"));
  return value == L"1" || value == L"true" || value == L"yes";
}

const wchar_t* AccountConfig::GetValue(const wchar_t* key) { return owner_->Value(key ? key : L""); }

bool AccountConfig::WantsStartupChecks(int32_t startupValue) { return startupValue != 0; }

// ---- AccountProduct ----------------------------------------------------------

const wchar_t* AccountProduct::GetCurrentVersion() { return owner_->Value(L"CurrentVersion"); }
const wchar_t* AccountProduct::GetVersionInfo() { return owner_->Value(L"VersionInfo"); }
const wchar_t* AccountProduct::GetMachineCode() { return owner_->Value(L"MachineCode"); }

// ---- AccountUser -------------------------------------------------------------

const wchar_t* AccountUser::GetUserId() { return owner_->Value(L"UserId"); }

// ---- AccountWebHelper --------------------------------------------------------

int32_t AccountWebHelper::GetStartupValue(int32_t) {
  return static_cast<int32_t>(std::wcstol(owner_->Value(L"StartupChecks"), nullptr, 10));
}

std::wstring AccountWebHelper::MakeAdPageUrl(const wchar_t* path) {
  return JoinUrl(owner_->Value(L"AdPageRoot"), path ? path : L"") + L"uid=" +
         PercentEncode(owner_->Value(L"UserId")) + L"&mcode=" + PercentEncode(owner_->Value(L"MachineCode"));
}

std::wstring AccountWebHelper::MakeLoginUrl(const wchar_t* json, const wchar_t* path, const wchar_t* root) {
  return JoinUrl(root ? root : L"", path ? path : L"") + L"data=" + PercentEncode(json ? json : L"");
}

bool AccountWebHelper::OpenServicePage(const wchar_t* product, const wchar_t* tag, int32_t, const wchar_t* root) {
  std::wstring url = JoinUrl(root ? root : L"", owner_->Value(L"ServicePagePath")) + L"?product=" +
                     PercentEncode(product ? product : L"") + L"&tag=" + PercentEncode(tag ? tag : L"") +
                     L"&uid=" + PercentEncode(owner_->Value(L"UserId"));
  if (!IsWebAddress(url)) return false;
  return owner_->PageOpener()(url.c_str());
}

void AccountWebHelper::SetPageOpener(AccountPageOpener opener) { owner_->SetPageOpener(opener); }
