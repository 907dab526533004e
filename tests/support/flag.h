// A flag one thread raises and others wait for: how a test and its server
// tell each other how far they are.
#pragma once

#include <condition_variable>
#include <mutex>

// Once raised it stays so; every wait ends then.
class Flag {
 public:
  void Raise() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      raised_ = true;
    }
    changed_.notify_all();
  }
  bool Raised() {
    std::lock_guard<std::mutex> lock(mutex_);
    return raised_;
  }
  // Without a bound of its own.
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return raised_; });
  }
  // True once raised; false when `bound` passed first.
  template <class Duration>
  bool WaitFor(Duration bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, bound, [this] { return raised_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};
