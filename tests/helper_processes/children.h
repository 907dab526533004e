// The child processes of a process, by their /proc entries (this kernel may
// lack /proc/<pid>/task/<tid>/children).
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <sys/types.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

// Id and name of each child of `parent`, zombies included.
inline std::map<pid_t, std::string> ChildrenOf(pid_t parent) {
  std::map<pid_t, std::string> children;
  DIR* proc = opendir("/proc");
  if (!proc) return children;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    pid_t ppid = 0;
    if (rest >> state >> ppid && ppid == parent) children[pid] = stat.substr(open + 1, close - open - 1);
  }
  closedir(proc);
  return children;
}
