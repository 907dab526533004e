// Children of the tests that end with the test process, however it ends: a
// fatal GTK critical, an abort, a crash or a kill runs no destructor, and an
// X server, a window manager or a tool left running would keep ctest's
// output pipe open, so that a case that died at once is reported only at the
// test's timeout, without its cause.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tied_spawn_detail {

// The kernel kills a child (PR_SET_PDEATHSIG) when the thread that forked it
// ends, not the process: a child started from a short-lived thread would go
// with it. So every child is forked by one thread that lives as long as the
// process, with every signal blocked (the child starts with that mask).
inline pid_t OnForkingThread(const std::function<pid_t()>& fork) {
  struct Forker {
    std::mutex call;  // one request at a time
    std::mutex m;
    std::condition_variable cv;
    const std::function<pid_t()>* job = nullptr;
    pid_t result = -1;
    int error = 0;
  };
  // Never destroyed: the thread still waits on it while the process exits.
  static Forker* const forker = [] {
    auto* f = new Forker;
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    std::thread([f] {
      std::unique_lock<std::mutex> lock(f->m);
      for (;;) {
        f->cv.wait(lock, [f] { return f->job != nullptr; });
        f->result = (*f->job)();
        f->error = errno;
        f->job = nullptr;
        f->cv.notify_all();
      }
    }).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return f;
  }();
  std::lock_guard<std::mutex> one(forker->call);
  std::unique_lock<std::mutex> lock(forker->m);
  forker->job = &fork;
  forker->cv.notify_all();
  forker->cv.wait(lock, [] { return forker->job == nullptr; });
  errno = forker->error;
  return forker->result;
}

}  // namespace tied_spawn_detail

// A descriptor of the child: `from`, open in this process (with O_CLOEXEC,
// so that no other child gets it), becomes the child's `to`.
struct ChildFd {
  int to;
  int from;
};

// Starts argv[0] (a full path) with argv, the descriptors `fds` and the
// environment `env` (nullptr: this process's). The child is killed (SIGKILL)
// when this process ends, however it ends. Its id, or -1 when it could not
// start (errno says why).
inline pid_t SpawnTied(const std::vector<std::string>& argv, const std::vector<ChildFd>& fds = {},
                       const std::vector<std::string>* env = nullptr) {
  // Everything the child uses is made before the fork: after it, in the
  // child, only async-signal-safe calls.
  std::vector<char*> args, envs;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  if (env) {
    for (const std::string& e : *env) envs.push_back(const_cast<char*>(e.c_str()));
    envs.push_back(nullptr);
  }
  return tied_spawn_detail::OnForkingThread([&]() -> pid_t {
    char* const* envp = env ? envs.data() : environ;
    int report[2];  // the child's errno when exec fails; closed by a successful exec
    if (args.size() < 2 || pipe2(report, O_CLOEXEC) != 0) {
      errno = args.size() < 2 ? EINVAL : errno;
      return -1;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
      int error = 0;
      // The parent may have ended before the request: then getppid() names another.
      if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
      for (const ChildFd& fd : fds)
        if ((fd.to == fd.from ? fcntl(fd.to, F_SETFD, 0) : dup2(fd.from, fd.to)) < 0) error = errno;
      // The test's handlers are no program's: default actions, then the signals let through.
      for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction action;
        if (sigaction(sig, nullptr, &action) == 0 && action.sa_handler != SIG_IGN && action.sa_handler != SIG_DFL) {
          action.sa_handler = SIG_DFL;
          action.sa_flags = 0;
          sigaction(sig, &action, nullptr);
        }
      }
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      if (!error) {
        execve(args[0], args.data(), envp);
        error = errno;
      }
      (void)!write(report[1], &error, sizeof error);
      _exit(127);
    }
    const int forkError = errno;
    close(report[1]);
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (pid < 0) {
      errno = forkError;
      return -1;
    }
    if (got == sizeof error) {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      errno = error;
      return -1;
    }
    return pid;
  });
}
