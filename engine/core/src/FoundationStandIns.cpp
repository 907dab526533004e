// Temporary stand-ins for the foundation library (see FoundationStandIns.h).
#include "FoundationStandIns.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

using SOUI::SStringW;

namespace {
// The handle is atomic, so worker threads can read it while another thread sets it.
std::atomic<HWND> g_mainWnd{nullptr};
int g_nextId = 0;
std::mutex g_uniqueMutex;

// Converts in two passes: the first measures the UTF-8 text in wide characters, the second writes
// into a buffer of that size. Empty or unconvertible input gives an empty text.
SStringW Wide(const std::string& s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), (int)s.size(), nullptr, 0);
  SStringW out;
  if (n > 0) {
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), (int)s.size(), out.GetBuffer(n), n);
    out.ReleaseBuffer(n);
  }
  return out;
}
}  // namespace

SStringW GetDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A set, non-empty XDG_DATA_HOME wins; otherwise HOME plus /.local/share is used. The result
  // ends with a slash, so the folders below append their names directly.
  std::string base = xdg && *xdg ? xdg : std::string(std::getenv("HOME")) + "/.local/share";
  return Wide(base) + L"/Lumivex/";
}
SStringW GetDataTempDir() { return GetDataDir() + L"temp/"; }
SStringW GetPreviewDir() { return GetDataDir() + L"preview/"; }
SStringW GetArtModelDir() { return GetDataDir() + L"models_rgb/art"; }
SStringW GetAppExePath() { return L"/proc/self/Lumivex.exe"; }
// Counts up from 0 within the process: the first call gives "0", the next "1".
SStringW GetNextIdText() {
  SStringW t;
  t.Format(L"%d", g_nextId++);
  return t;
}
bool FormatFileSize(SStringW& out, int64_t size) {
  if (size < 0) return false;
  static const wchar_t* units[] = {L"B", L"KB", L"MB", L"GB"};
  double x = (double)size;
  int unit = 0;
  while (x >= 1024.0 && unit < 3) {
    x *= 1.0 / 1024;
    ++unit;
  }
  out.Format(L"%.2f %s", x, units[unit]);
  return unit == 3 || (unit == 2 && x >= 2.0);
}
// The folder must end with a separator, since names are appended to it directly. Subfolders are
// skipped and failed deletions are ignored; the result is true even when nothing is found.
bool DeleteFilesInDir(const SStringW& folder) {
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW(folder + L"*", &d);
  if (h == INVALID_HANDLE_VALUE) return true;
  do {
    if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW(folder + d.cFileName);
  } while (FindNextFileW(h, &d));
  FindClose(h);
  return true;
}
// Returns the path itself when it is free. Otherwise it tries new names: for "/out/a.png" with
// useSuffix these are "/out/a_convert.png", then "/out/a_convert(0).png", "/out/a_convert(1).png".
// Calls are serialised by the mutex.
SStringW MakeUniqueFilePath(const SStringW& path, bool useSuffix) {
  std::lock_guard<std::mutex> lock(g_uniqueMutex);
  SStringW candidate = path;
  int slash = path.ReverseFind(L'/');
  SStringW dir = slash < 0 ? SStringW() : path.Left(slash + 1);
  SStringW name = path.Mid(slash + 1);
  int dot = name.ReverseFind(L'.');
  SStringW stem = dot < 0 ? name : name.Left(dot);
  SStringW ext = path.Mid(path.ReverseFind(L'.') + 1);
  for (int k = 0; PathFileExistsW(candidate); ++k) {
    SStringW n = stem + (useSuffix ? L"_convert" : L"");
    if (k > 0) n.AppendFormat(L"(%d)", k - 1);
    candidate = dir + n + L"." + ext;
  }
  return candidate;
}
void SetMainWndHandle(HWND hwnd) { g_mainWnd = hwnd; }
HWND GetMainWndHandle() { return g_mainWnd; }
// Synchronous, and true once a handle is set, whatever the window answers. The handle is read
// once, so the test and the send use the same value.
bool SendMainWndMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND h = g_mainWnd;
  if (!h) return false;
  SendMessageW(h, msg, wParam, lParam);
  return true;
}
bool PostMainWndMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND h = g_mainWnd;
  return h && PostMessageW(h, msg, wParam, lParam);
}
// Uses the same two-pass measure-then-convert scheme as Wide. A failed measure gives an empty
// string.
std::string SStringW2Utf8(const SStringW& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), text.GetLength(), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), text.GetLength(), out.data(), n, nullptr, nullptr);
  return out;
}
std::wstring Utf82Unicode(const std::string& source) { return Wide(source).c_str(); }
