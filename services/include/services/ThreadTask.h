// A packaged task with its future, the thread that runs it and an optional
// stop flag that the task watches. Stopping sets the flag and joins.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

template <class R>
class threadtask {
 public:
  threadtask() = default;
  explicit threadtask(std::packaged_task<R()> task)
      : m_task(std::make_shared<std::packaged_task<R()>>(std::move(task))), m_future(m_task->get_future()) {}
  threadtask(threadtask&& other) noexcept { take(other); }
  threadtask& operator=(threadtask&& other) noexcept {
    if (this != &other) {
      join();
      take(other);
    }
    return *this;
  }
  threadtask& operator=(std::packaged_task<R()> task) {
    join();
    m_future = {};
    m_stop = nullptr;
    m_id = 0;
    m_task = std::make_shared<std::packaged_task<R()>>(std::move(task));
    m_future = m_task->get_future();
    m_ran = false;
    return *this;
  }
  ~threadtask() { stop(); }

  bool isRunning() const {
    if (m_id == 0 || !m_future.valid()) return false;
    return m_future.wait_for(std::chrono::milliseconds(0)) == std::future_status::timeout;
  }
  bool isReady() const {
    return m_future.valid() && m_future.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
  }

  bool start() {
    if (isRunning()) return true;
    // A task that has run has its result set, also once reset() has
    // dropped the future that held it.
    if (!m_task || !m_task->valid() || m_ran || isReady()) return false;
    if (!m_future.valid()) {
      // reset() kept a task that never ran, but not its future: give it a fresh one.
      m_task->reset();
      m_future = m_task->get_future();
    }
    if (m_stop) *m_stop = false;
    join();
    try {
      // The thread shares the task, so a running threadtask can be moved.
      m_thread = std::thread([task = m_task] { (*task)(); });
    } catch (const std::system_error&) {
      throw std::runtime_error("threadtask<bool>::start");
    }
    m_ran = true;
    m_id = IdOf(m_thread.get_id());
    return true;
  }

  void stop() {
    reset();
    m_task.reset();
  }
  // As stop, keeping the task.
  void reset() {
    if (m_stop) *m_stop = true;
    join();
    m_future = {};
    m_stop = nullptr;
    m_id = 0;
  }
  void join() {
    if (m_thread.joinable()) m_thread.join();
  }
  void setStopFlag(std::atomic<bool>* flag) { m_stop = flag; }
  uint64_t getId() const { return m_id; }

 private:
  static uint64_t IdOf(std::thread::id id) {
    std::ostringstream text;
    text << id;
    try {
      return std::stoull(text.str());
    } catch (const std::exception&) {
      return 0;
    }
  }
  void take(threadtask& other) {
    m_task = std::move(other.m_task);
    m_future = std::move(other.m_future);
    m_thread = std::move(other.m_thread);
    m_stop = std::exchange(other.m_stop, nullptr);
    m_id = std::exchange(other.m_id, 0);
    m_ran = std::exchange(other.m_ran, false);
  }

  std::shared_ptr<std::packaged_task<R()>> m_task;
  std::future<R> m_future;
  std::thread m_thread;
  std::atomic<bool>* m_stop = nullptr;  // not owned
  uint64_t m_id = 0;
  bool m_ran = false;  // a thread was given the task
};
