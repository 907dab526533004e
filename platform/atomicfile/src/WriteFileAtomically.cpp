#include "atomicfile/WriteFileAtomically.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace atomicfile {
namespace {

// The umask, read without changing it (umask(2) would race other threads).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  return 022;
}

int WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

// The folder's entries reach the disk too, so a crash after the rename keeps
// the new name. A folder that cannot be synced costs nothing but that.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A short hidden name in `folder` that nothing holds yet: the final name may
// already be as long as the file system allows.
std::string ShortTemporaryName(const std::string& folder) {
  return folder + ".lumivex-XXXXXX";
}

// A new file in `folder` (empty, or ending in '/'), preferably without a
// name until it is whole: a process killed half-way leaves nothing behind in
// the user's folder. File systems without unnamed files get a short named one
// instead, whose name goes to `temp`. -1 with errno when neither can be made.
int OpenNewFile(const std::string& folder, mode_t mode, std::string& temp) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  temp = ShortTemporaryName(folder);
  return mkstemp(temp.data());
}

// Gives the written, synced file behind `fd` the name `path`. An unnamed file
// is linked straight to the final name when that is free, else to a short
// temporary name that is renamed over the old file (link(2) never replaces).
int PublishUnnamed(int fd, const std::string& folder, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != EEXIST) return errno;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = ShortTemporaryName(folder);
    // mkstemp only to draw a free name; the name is taken over by the link.
    const int placeholder = mkstemp(temp.data());
    if (placeholder < 0) return errno;
    close(placeholder);
    unlink(temp.c_str());
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    if (rename(temp.c_str(), path.c_str()) == 0) return 0;
    const int err = errno;
    unlink(temp.c_str());
    return err;
  }
  return EEXIST;
}

}  // namespace

int ProbeFolderForWrite(const std::string& folder, size_t probeBytes) {
  std::string temp;
  const int fd = OpenNewFile(folder.empty() || folder.back() == '/' ? folder : folder + "/", 0600, temp);
  if (fd < 0) return errno;
  if (!temp.empty()) unlink(temp.c_str());
  const std::string zeros(probeBytes, '\0');
  int err = WriteAll(fd, zeros.data(), zeros.size());
  if (close(fd) != 0 && err == 0) err = errno;
  return err;
}

WriteResult WriteFileAtomically(const std::string& path, const void* data, size_t size) {
  // The temporary file lives in the same folder, so the final step stays on
  // one file system.
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);

  // The kernel applies the umask to the mode given here.
  std::string temp;
  const int fd = OpenNewFile(folder, 0666, temp);
  if (fd < 0) return {errno, true};

  int err = WriteAll(fd, data, size);
  // mkstemp makes the file private; the result is an ordinary new file.
  if (err == 0 && !temp.empty() && fchmod(fd, 0666 & ~CurrentUmask()) != 0) err = errno;
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (err == 0) err = temp.empty() ? PublishUnnamed(fd, folder, path) : 0;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && !temp.empty() && rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0 && !temp.empty()) unlink(temp.c_str());
  if (err == 0) SyncFolder(folder);
  return {err, false};
}

}  // namespace atomicfile
