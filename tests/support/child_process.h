// Child programs of the tests: started with an edited environment and their
// standard error kept, then waited for under a guard far above any real wait.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "tied_spawn.h"

extern char** environ;

// This process's environment with `edits` applied: "NAME=value" sets NAME,
// a bare "NAME" removes it.
inline std::vector<std::string> EditedEnvironment(const std::vector<std::string>& edits) {
  auto edited = [&edits](const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('='));
    for (const std::string& e : edits)
      if (e.substr(0, e.find('=')) == name) return true;
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (!edited(*e)) env.push_back(*e);
  for (const std::string& e : edits)
    if (e.find('=') != std::string::npos) env.push_back(e);
  return env;
}

// Waits for the child under the guard: true once it has ended, with its
// status as waitpid reports it; false when it ran past the guard and was
// killed, or is no child left to wait for.
inline bool WaitForChild(pid_t pid, int& status, std::chrono::seconds guard = std::chrono::seconds(60)) {
  const auto giveUp = std::chrono::steady_clock::now() + guard;
  for (;;) {
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) return true;
    if (got < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() > giveUp) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

struct ChildEnd {
  bool ended = false;  // false: it could not start, or WaitForChild gave up on it
  pid_t pid = -1;
  int status = 0;      // as waitpid reports it
  std::string err;     // what it wrote to standard error
};

// Runs the program argv[0] with argv and the edited environment; it ends
// with the test process at the latest.
inline ChildEnd RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& envEdits = {},
                         std::chrono::seconds guard = std::chrono::seconds(60)) {
  const std::vector<std::string> env = EditedEnvironment(envEdits);
  TempDir out;
  const std::string errFile = out.path() + "/err.txt";
  const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ChildEnd end;
  end.pid = err < 0 ? -1 : SpawnTied(argv, {{2, err}}, &env);
  if (err >= 0) close(err);
  if (end.pid < 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return end;
  }
  if (!WaitForChild(end.pid, end.status, guard)) {
    ADD_FAILURE() << argv[0] << " did not end";
    return end;
  }
  end.ended = true;
  std::ifstream in(errFile);
  std::stringstream text;
  text << in.rdbuf();
  end.err = text.str();
  return end;
}
