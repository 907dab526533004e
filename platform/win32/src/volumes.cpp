/*
 * Answers disk-space and drive-list queries from the host system. Free and total sizes come from
 * statvfs on the converted path. The drive roots come from parsing a mounts table, by default
 * /proc/self/mounts, which Win32SetMountsFile can replace. That path sits behind its own mutex, so
 * it can change while another thread lists drives.
 */
#include "win32/volumes.h"
#include "win32/win32_testing.h"

#include <sys/statvfs.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "text_out.h"
#include "win32/errors.h"
#include "win32/files.h"

namespace {

std::mutex g_mountsLock;
std::string g_mounts = "/proc/self/mounts";

// Returns a copy taken under the lock, so the file is then read without the lock held.
std::string MountsFile() {
  std::lock_guard<std::mutex> lock(g_mountsLock);
  return g_mounts;
}

// File systems of the kernel's own that no user browses.
bool IsPseudoFs(const std::string& type) {
  static const std::set<std::string> pseudo = {
      "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "securityfs", "cgroup", "cgroup2", "pstore", "bpf",
      "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "autofs", "binfmt_misc", "efivarfs",
      "ramfs", "rpc_pipefs", "nsfs", "overlay", "squashfs", "fuse.portal", "fuse.gvfsd-fuse", "selinuxfs", "none"};
  return pseudo.count(type) != 0;
}

// /proc/self/mounts escapes blanks and the like as \ooo.
std::string UnescapeMount(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash followed by a digit starts three octal digits; for example, "a\040b" becomes "a
    // b", because octal 040 is 32, a space.
    if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
      // Skips the three digits; the loop's own increment then moves past the last of them.
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

void Win32SetMountsFile(const std::string& mounts) {
  std::lock_guard<std::mutex> lock(g_mountsLock);
  // An empty argument restores the default path.
  g_mounts = mounts.empty() ? "/proc/self/mounts" : mounts;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR path, ULONGLONG* freeToCaller, ULONGLONG* total, ULONGLONG* totalFree) {
  std::string p = WidePathToNative(path);
  struct statvfs st;
  // An empty native path is reported as a missing path without calling statvfs.
  if (p.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (statvfs(p.c_str(), &st) != 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return FALSE;
  }
  // The block counts are in units of f_frsize, and f_bsize is used when that is 0; for example,
  // 1000 available blocks of 4096 bytes give 4096000 bytes.
  ULONGLONG unit = st.f_frsize ? st.f_frsize : st.f_bsize;
  // f_bavail counts the blocks an unprivileged caller may use, while f_bfree counts all free
  // blocks.
  if (freeToCaller) *freeToCaller = static_cast<ULONGLONG>(st.f_bavail) * unit;
  if (total) *total = static_cast<ULONGLONG>(st.f_blocks) * unit;
  if (totalFree) *totalFree = static_cast<ULONGLONG>(st.f_bfree) * unit;
  return TRUE;
}

DWORD GetLogicalDriveStringsW(DWORD size, LPWSTR buffer) {
  std::ifstream in(MountsFile());
  if (!in) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  std::vector<std::wstring> roots;
  std::set<std::wstring> seen;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string device, dir, type;
    // Reads only the first three whitespace-separated fields of a mounts line: device, mount point
    // and type.
    fields >> device >> dir >> type;
    if (dir.empty() || IsPseudoFs(type)) continue;
    std::wstring root = NativePathToWide(UnescapeMount(dir).c_str());
    if (root.empty()) continue;
    // Every root ends in a slash; for example, "/mnt/usb" becomes "/mnt/usb/" and "/" stays as it
    // is.
    if (root.back() != L'/') root += L'/';
    // A mount point listed twice is kept once, at its first position.
    if (seen.insert(root).second) roots.push_back(root);
  }
  std::wstring all;
  for (const auto& r : roots) {
    all += r;
    // Each root is followed by a null; for example, roots "/" and "/home/" become "/\0/home/\0".
    all += L'\0';
  }
  return win32_detail::CopyToBuffer(all, size, buffer);
}
