// Calls that may hang on a broken build: each runs on a thread of its own and
// is waited for under a guard far above any real wait, so a hang fails the
// test instead of holding the suite.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// True when `call` returned within the guard. Otherwise `unblock` (when
// given) is run to free the stuck call and false is returned once it has
// returned; a call that stays stuck even then ends the test program, since a
// thread that cannot be joined must not outlive the objects it uses.
inline bool ReturnsWithin(const std::function<void()>& call, const std::function<void()>& unblock = {},
                          std::chrono::seconds guard = std::chrono::seconds(60)) {
  struct State {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
  };
  auto state = std::make_shared<State>();
  std::thread runner([state, call] {
    call();
    std::lock_guard<std::mutex> lock(state->m);
    state->done = true;
    state->cv.notify_all();
  });
  auto waitDone = [&state, guard] {
    std::unique_lock<std::mutex> lock(state->m);
    return state->cv.wait_for(lock, guard, [&state] { return state->done; });
  };
  if (waitDone()) {
    runner.join();
    return true;
  }
  if (unblock) unblock();
  if (unblock && waitDone()) {
    runner.join();
    return false;
  }
  ADD_FAILURE() << "a call did not return and could not be freed";
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(1);
}
