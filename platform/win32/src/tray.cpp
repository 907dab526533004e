// The notification area's icons as the layer keeps them; the driver mirrors them.
#include <algorithm>
#include <iterator>
#include <mutex>

#include "win32/tray.h"
#include "win32/win32_testing.h"
#include "window_internal.h"

namespace win32_internal {
namespace {

// The list is built on first use, and every function in this file touches it only while holding
// g_lock.
std::vector<Win32NotifyIcon>& Icons() {
  static std::vector<Win32NotifyIcon> icons;
  return icons;
}

// An icon is identified by its owning window and its id together; the caller must hold g_lock.
std::vector<Win32NotifyIcon>::iterator FindIconLocked(HWND hwnd, UINT id) {
  auto& icons = Icons();
  return std::find_if(icons.begin(), icons.end(), [&](const Win32NotifyIcon& i) { return i.hwnd == hwnd && i.id == id; });
}

// Copies only the fields whose NIF_ flag is set; the rest keep the values already in icon, which
// for NIM_MODIFY is a copy of the stored record.
void TakeFields(Win32NotifyIcon& icon, const NOTIFYICONDATAW& data) {
  if (data.uFlags & NIF_MESSAGE) icon.callbackMessage = data.uCallbackMessage;
  // hasImage follows whether the copy succeeded, so a failed copy marks the icon as having no
  // image.
  if (data.uFlags & NIF_ICON) icon.hasImage = CopyIconImage(data.hIcon, &icon.image);
  if (data.uFlags & NIF_TIP) {
    // At most the record's room less its terminator, even when the caller left none.
    const size_t room = std::size(data.szTip) - 1;
    // A tip that fills the whole array with no terminator is cut to room characters.
    icon.tip.assign(data.szTip, std::find(data.szTip, data.szTip + room, L'\0'));
  }
}

}  // namespace
}  // namespace win32_internal

using namespace win32_internal;

// Runs in three phases. Under the lock it validates the request and copies the stored record.
// Without the lock it reads the new fields and asks the driver. Under the lock again it stores the
// result, searching afresh because another thread may have changed the list in between.
BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
  if (!data || data->cbSize != kNotifyIconDataSize) return FALSE;
  if (message != NIM_ADD && message != NIM_MODIFY && message != NIM_DELETE) return FALSE;
  Win32NotifyIcon icon;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = FindIconLocked(data->hWnd, data->uID);
    if (message == NIM_ADD) {
      // NIM_ADD is refused for a (window, id) pair already listed or for a window that is not in
      // the window table.
      if (it != Icons().end() || !FindLocked(data->hWnd)) return FALSE;
      icon.hwnd = data->hWnd;
      icon.id = data->uID;
    } else {
      if (it == Icons().end()) return FALSE;
      icon = *it;
    }
  }
  // The icon's pixels are read under the lock of their own.
  if (message != NIM_DELETE) TakeFields(icon, *data);
  IWin32Driver* d = Driver();
  // When the driver refuses, the stored list is left unchanged; with no driver, only the list is
  // updated.
  if (d && !d->NotifyIcon(message, icon)) return FALSE;
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = FindIconLocked(data->hWnd, data->uID);
  if (message == NIM_ADD && it == Icons().end()) Icons().push_back(icon);
  else if (message == NIM_MODIFY && it != Icons().end()) *it = icon;
  else if (message == NIM_DELETE && it != Icons().end()) Icons().erase(it);
  return TRUE;
}

std::vector<Win32NotifyIconState> Win32GetNotifyIcons() {
  std::vector<Win32NotifyIconState> out;
  std::lock_guard<std::mutex> lock(g_lock);
  for (const Win32NotifyIcon& i : Icons())
    out.push_back({i.hwnd, i.id, i.callbackMessage,
                   i.hasImage ? SIZE{i.image.width, i.image.height} : SIZE{0, 0}, i.tip});
  return out;
}

void Win32DriverNotifyIconClick(HWND hwnd, UINT id, UINT mouseMsg) {
  UINT callback = 0;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = FindIconLocked(hwnd, id);
    if (it == Icons().end()) return;
    callback = it->callbackMessage;
  }
  // The lock is released before posting; the message carries the icon id as wParam and the mouse
  // message as lParam.
  if (callback) PostMessageW(hwnd, callback, id, mouseMsg);
}

// Empties the list and posts the registered TaskbarCreated message once to each distinct owner
// window, since none of their icons remain listed.
void Win32DriverTrayCreated() {
  std::vector<HWND> owners;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    for (const Win32NotifyIcon& i : Icons())
      if (std::find(owners.begin(), owners.end(), i.hwnd) == owners.end()) owners.push_back(i.hwnd);
    Icons().clear();
  }
  const UINT created = RegisterWindowMessageW(L"TaskbarCreated");
  for (HWND hwnd : owners) PostMessageW(hwnd, created, 0, 0);
}
