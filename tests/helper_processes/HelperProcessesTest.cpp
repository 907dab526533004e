// A test program that dies, however it dies, takes the processes it started
// with it: its output pipe, which ctest reads until its end, ends at once, and
// nothing it started is left running. This program adopts the orphans of its
// descendants (PR_SET_CHILD_SUBREAPER), so that whatever a dying program
// leaves running becomes a child here, to be named and waited for.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../support/openbox.h"
#include "children.h"

namespace {

using Clock = std::chrono::steady_clock;

// A safety net far above any real wait, even on a loaded machine: reached
// only when a process is left running, the fault these tests look for.
constexpr std::chrono::seconds kGuard(60);

int MillisecondsLeft(Clock::time_point giveUp) {
  return static_cast<int>(
      std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now()).count()));
}

// How a process ended, as waitpid reports it.
std::string EndOf(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "exit code " + std::to_string(WEXITSTATUS(status));
}

std::string Names(const std::map<pid_t, std::string>& processes) {
  std::string names;
  for (const auto& [pid, name] : processes) names += name + " (" + std::to_string(pid) + ") ";
  return names;
}

struct Reaped {
  std::map<pid_t, int> ended;              // status of each, as waitpid reports it
  std::map<pid_t, std::string> leftAlive;  // still running at the guard, then killed
};

// Waits, on their pidfds, until this process has no child left, reaping each
// as it ends; ones that appear meanwhile (orphans of those that end) are
// waited for too. Those still running at `giveUp` are killed.
Reaped WaitForEveryChild(Clock::time_point giveUp) {
  Reaped reaped;
  for (;;) {
    const std::map<pid_t, std::string> children = ChildrenOf(getpid());
    if (children.empty()) return reaped;
    std::vector<pollfd> ends;
    for (const auto& [pid, name] : children) {
      const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
      if (fd >= 0) ends.push_back({fd, POLLIN, 0});
    }
    const int ready = poll(ends.data(), ends.size(), MillisecondsLeft(giveUp));
    for (const pollfd& end : ends) close(end.fd);
    if (ready == 0) {
      for (const auto& [pid, name] : children) kill(pid, SIGKILL);
      for (const auto& [pid, name] : children) waitpid(pid, nullptr, 0);
      reaped.leftAlive = children;
      return reaped;
    }
    for (const auto& [pid, name] : children) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) reaped.ended[pid] = status;
    }
  }
}

// The read end of a child's output.
class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}
  ~Output() { close(fd_); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Reads until the text holds `line`, or up to the pipe's end when `line` is
  // empty; false when `giveUp` came first.
  bool ReadUntil(const std::string& line, Clock::time_point giveUp) {
    while (!ended_ && (line.empty() || text.find(line) == std::string::npos)) {
      pollfd p{fd_, POLLIN, 0};
      const int ready = poll(&p, 1, MillisecondsLeft(giveUp));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      char buffer[4096];
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) ended_ = true;
      else text.append(buffer, static_cast<size_t>(got));
    }
    return line.empty() || text.find(line) != std::string::npos;
  }

  std::string text;

 private:
  int fd_;
  bool ended_ = false;
};

struct Ending {
  const char* how;
  bool (*endedSo)(int status);  // the end it was asked for, as waitpid reports it
  const char* says;             // what its output must say of why it ended
};

bool ByAnyFault(int status) { return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 1); }

const Ending kEndings[] = {
    {"abort", [](int s) { return WIFSIGNALED(s) && WTERMSIG(s) == SIGABRT; }, ""},
    // Under AddressSanitizer a fault ends in its report and exit code 1.
    {"gtk-critical", ByAnyFault, "Gtk-CRITICAL"},
    {"segv", ByAnyFault, ""},
    {"killed", [](int s) { return WIFSIGNALED(s) && WTERMSIG(s) == SIGKILL; }, ""},
    {"exit", [](int s) { return WIFEXITED(s) && WEXITSTATUS(s) == 1; }, ""},
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.how; }

class ADyingTestProgram : public ::testing::TestWithParam<Ending> {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(0, prctl(PR_SET_CHILD_SUBREAPER, 1)); }
};

TEST_P(ADyingTestProgram, LeavesNoHelperRunningAndItsOutputEndsWithIt) {
  if (!test_x11::Installed(test_x11::kXvfb) || !test_x11::Installed(test_x11::kOpenbox))
    GTEST_SKIP() << "Xvfb or openbox is not installed";
  int fds[2];
  ASSERT_EQ(0, pipe2(fds, O_CLOEXEC));
  const pid_t program = SpawnTied({ENDING_CASE, GetParam().how}, {{1, fds[1]}, {2, fds[1]}});
  close(fds[1]);
  Output output(fds[0]);
  ASSERT_GT(program, 0);

  // Up and running: Xvfb, openbox and GTK on them (a minute each at most).
  const bool ready = output.ReadUntil("ready\n", Clock::now() + 3 * kGuard);
  const std::string started = output.text;
  if (ready && std::string(GetParam().how) == "killed") kill(program, SIGKILL);
  // What ctest waits for: the end of the output, which comes once the
  // program and whatever holds the pipe have ended.
  const auto giveUp = Clock::now() + kGuard;
  const bool outputEnded = ready && output.ReadUntil("", giveUp);
  const Reaped reaped = WaitForEveryChild(giveUp);

  ASSERT_TRUE(ready) << "it did not start its helpers: " << output.text;
  EXPECT_NE(started.find(" Xvfb\n"), std::string::npos) << started;
  EXPECT_NE(started.find(" openbox\n"), std::string::npos) << started;
  ASSERT_EQ(1u, reaped.ended.count(program)) << "it did not end: " << output.text;
  EXPECT_TRUE(GetParam().endedSo(reaped.ended.at(program))) << EndOf(reaped.ended.at(program)) << ": "
                                                             << output.text;
  EXPECT_NE(output.text.find(GetParam().says), std::string::npos) << output.text;
  EXPECT_TRUE(outputEnded) << "its output is held open after its end";
  EXPECT_TRUE(reaped.leftAlive.empty()) << "left running: " << Names(reaped.leftAlive);
}

INSTANTIATE_TEST_SUITE_P(Endings, ADyingTestProgram, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                           std::string name;
                           for (const char* c = info.param.how; *c; ++c)
                             if (*c != '-') name += *c;
                           return name;
                         });

// The kernel's parent-death signal follows the thread that started a child:
// one started from a thread that has ended must still run, until the test
// process ends.
TEST(SpawnTied, AChildStartedFromAThreadThatHasEndedRunsOn) {
  pid_t child = -1, thread = 0;
  std::thread([&] {
    thread = gettid();
    child = SpawnTied({"/bin/sleep", "1000"});
  }).join();
  ASSERT_GT(child, 0);
  // Once the thread's id is free, the kernel has sent its children whatever
  // their parent's death sends: a SIGKILL would then decide how it ends.
  while (tgkill(getpid(), thread, 0) == 0) std::this_thread::yield();
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_EQ("killed by signal " + std::to_string(SIGTERM), EndOf(status));
}

TEST(SpawnTied, AProgramThatCannotStartIsReportedAndLeavesNoChild) {
  errno = 0;
  EXPECT_EQ(-1, SpawnTied({"/no/such/program"}));
  EXPECT_EQ(ENOENT, errno);
  EXPECT_EQ(-1, waitpid(-1, nullptr, WNOHANG));
  EXPECT_EQ(ECHILD, errno);
}

}  // namespace
