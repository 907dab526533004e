#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/TaskPool.h"
#include "missing_key_text.h"
#include "win32/thread_suspend.h"

namespace {

// Waits for a condition another thread makes true; the limit only keeps a
// broken pool from hanging the suite.
template <class Pred>
bool Eventually(Pred pred) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class CountTask : public ITask {
 public:
  explicit CountTask(std::atomic<int>* runs) : runs_(runs) {}
  int Run() override {
    runs_->fetch_add(1);
    return 0;
  }
  void Stop() override {}

 private:
  std::atomic<int>* runs_;
};

// Runs until its gate opens or it is stopped.
class GateTask : public ITask {
 public:
  int Run() override {
    started = true;
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [this] { return open || stopped; });
    finished = true;
    return 0;
  }
  void Stop() override {
    stops.fetch_add(1);
    {
      std::lock_guard<std::mutex> lock(m);
      stopped = true;
    }
    cv.notify_all();
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(m);
      open = true;
    }
    cv.notify_all();
  }
  std::atomic<bool> started{false}, finished{false};
  std::atomic<int> stops{0};

 private:
  std::mutex m;
  std::condition_variable cv;
  bool open = false, stopped = false;
};

// A gate task listed under `name`, once its run has started; null when it never starts.
std::shared_ptr<GateTask> AddStartedGate(CTaskPool& pool, const std::wstring& name) {
  auto gate = std::make_shared<GateTask>();
  pool.AddTask(name, gate);
  return Eventually([&] { return gate->started.load(); }) ? gate : nullptr;
}

TEST(TaskPool, ThousandsOfTinyTasksAddedWhileWorkersEndAllRunOnce) {
  for (int max : {1, 3}) {
    const int kTasks = 3000;
    std::vector<std::atomic<int>> runs(kTasks);
    {
      CTaskPool pool(max);
      // Two adders, so tasks arrive while workers find the list empty and end.
      std::thread other([&] {
        for (int i = 1; i < kTasks; i += 2) pool.AddTask(L"t" + std::to_wstring(i), std::make_shared<CountTask>(&runs[i]));
      });
      for (int i = 0; i < kTasks; i += 2) pool.AddTask(L"t" + std::to_wstring(i), std::make_shared<CountTask>(&runs[i]));
      other.join();
      ASSERT_TRUE(Eventually([&] { return pool.GetTaskCount() == 0; })) << pool.GetTaskCount() << " left waiting";
      EXPECT_LE(pool.Counter().GetAliveThreadNum(), max);
    }
    for (int i = 0; i < kTasks; ++i) ASSERT_EQ(1, runs[i].load()) << "task " << i << " max " << max;
  }
}

TEST(TaskPool, RunsInOrderOneAtATimeAndIgnoresListedNames) {
  std::vector<int> order;
  std::mutex m;
  struct OrderTask : ITask {
    OrderTask(int n, std::vector<int>* o, std::mutex* m) : n(n), o(o), m(m) {}
    int Run() override {
      std::lock_guard<std::mutex> l(*m);
      o->push_back(n);
      return 0;
    }
    void Stop() override {}
    int n;
    std::vector<int>* o;
    std::mutex* m;
  };
  CTaskPool pool;
  auto gate = AddStartedGate(pool, L"gate");
  ASSERT_TRUE(gate);
  for (int i = 0; i < 5; ++i) pool.AddTask(L"n" + std::to_wstring(i), std::make_shared<OrderTask>(i, &order, &m));
  pool.AddTask(L"n2", std::make_shared<OrderTask>(99, &order, &m));  // name still listed: dropped
  EXPECT_EQ(1, pool.Counter().GetAliveThreadNum());
  gate->Open();
  ASSERT_TRUE(Eventually([&] { return pool.GetTaskCount() == 0; }));
  std::lock_guard<std::mutex> l(m);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), order);
}

TEST(TaskPool, MaximumAndQueries) {
  EXPECT_EQ(1, CTaskPool(0).Counter().GetMaxThreadNum());
  EXPECT_EQ(1, CTaskPool(-5).Counter().GetMaxThreadNum());
  EXPECT_EQ(4, CTaskPool(4).Counter().GetMaxThreadNum());
  CTaskPool pool;
  EXPECT_EQ(-1, pool.GetTaskState(L"none"));
  EXPECT_FALSE(pool.StopTask(L"none"));
  EXPECT_FALSE(pool.PauseTask(L"none"));
  EXPECT_FALSE(pool.ResumeTask(L"none"));
  EXPECT_FALSE(pool.GetTaskAt(0));
  ExpectMissingKeyText([&] { pool.GetTask(L"none"); });
}

TEST(TaskPool, PauseSuspendsTheWorkerAndOthersGoOn) {
  CTaskPool pool;
  auto a = AddStartedGate(pool, L"a");
  ASSERT_TRUE(a);
  ASSERT_TRUE(pool.PauseTask(L"a"));
  EXPECT_TRUE(pool.GetTaskState(L"a") & TASK_PAUSED);
  EXPECT_EQ(1, pool.Counter().GetSuspendedThreadNum());

  // The gate opens, but the suspended worker cannot leave its run.
  a->Open();
  std::atomic<int> runs{0};
  pool.AddTask(L"b", std::make_shared<CountTask>(&runs));
  ASSERT_TRUE(Eventually([&] { return runs.load() == 1 && !pool.HasTask(L"b"); }));
  EXPECT_FALSE(a->finished.load());
  EXPECT_TRUE(pool.HasTask(L"a"));

  ASSERT_TRUE(pool.ResumeTask(L"a"));
  ASSERT_TRUE(Eventually([&] { return !pool.HasTask(L"a"); }));
  EXPECT_TRUE(a->finished.load());
  EXPECT_EQ(0, pool.Counter().GetSuspendedThreadNum());
}

TEST(TaskPool, PausedBeforeStartIsPassedByUntilResumed) {
  CTaskPool pool;
  std::atomic<int> runs{0};
  auto gate = AddStartedGate(pool, L"gate");
  ASSERT_TRUE(gate);
  pool.AddTask(L"later", std::make_shared<CountTask>(&runs));
  EXPECT_TRUE(pool.PauseTask(L"later"));
  EXPECT_FALSE(pool.GetTaskState(L"later") & TASK_WAITING);
  gate->Open();
  // The worker finds nothing waiting and ends, leaving the paused task listed.
  ASSERT_TRUE(Eventually([&] { return pool.Counter().GetAliveThreadNum() == 0; }));
  EXPECT_EQ(0, runs.load());
  EXPECT_TRUE(pool.HasTask(L"later"));
  // Waiting again: it gets a worker although none is left.
  EXPECT_TRUE(pool.ResumeTask(L"later"));
  ASSERT_TRUE(Eventually([&] { return runs.load() == 1 && !pool.HasTask(L"later"); }));
}

TEST(TaskPool, StoppingAPausedTaskResumesItsThreadFirst) {
  CTaskPool pool;
  auto a = AddStartedGate(pool, L"a");
  ASSERT_TRUE(a);
  ASSERT_TRUE(pool.PauseTask(L"a"));
  ASSERT_TRUE(pool.StopTask(L"a"));
  EXPECT_EQ(1, a->stops.load());
  ASSERT_TRUE(Eventually([&] { return !pool.HasTask(L"a"); }));
  EXPECT_TRUE(a->finished.load());
  EXPECT_TRUE(pool.Counter().GetSuspendedThreadNum() == 0);
}

TEST(TaskPool, PauseAllAndResumeAll) {
  CTaskPool pool(2);
  auto a = std::make_shared<GateTask>(), b = std::make_shared<GateTask>();
  pool.AddTask(L"a", a);
  pool.AddTask(L"b", b);
  ASSERT_TRUE(Eventually([&] { return a->started.load() && b->started.load(); }));
  pool.PauseAll();
  EXPECT_TRUE(pool.GetTaskState(L"a") & TASK_PAUSE_REQUESTED);
  EXPECT_TRUE(pool.GetTaskState(L"b") & TASK_PAUSE_REQUESTED);
  pool.ResumeAll();  // withdraws the requests
  EXPECT_FALSE(pool.GetTaskState(L"a") & TASK_PAUSE_REQUESTED);
  a->Open();
  b->Open();
  ASSERT_TRUE(Eventually([&] { return pool.GetTaskCount() == 0; }));
}

TEST(TaskPool, APausedTaskWhoseRunReturnedLeavesTheList) {
  CTaskPool pool;
  // The pause lands just as the run returns: the suspension is held off (as
  // it is while the worker does its bookkeeping), so the run returns paused.
  struct PauseSelf : ITask {
    explicit PauseSelf(CTaskPool* p) : pool(p) {}
    int Run() override {
      Win32HoldSuspension();
      pool->PauseTask(L"self");
      paused = (pool->GetTaskState(L"self") & TASK_PAUSED) != 0;
      return 0;
    }
    void Stop() override {}
    CTaskPool* pool;
    std::atomic<bool> paused{false};
  };
  auto task = std::make_shared<PauseSelf>(&pool);
  pool.AddTask(L"self", task);
  ASSERT_TRUE(Eventually([&] { return !pool.HasTask(L"self"); })) << "a returned, paused task stayed listed";
  EXPECT_TRUE(task->paused.load());
  EXPECT_TRUE(Eventually([&] { return pool.Counter().GetAliveThreadNum() == 0; }));
  EXPECT_EQ(0, pool.Counter().GetCurThreadNum());
}

TEST(TaskPool, DestructorStopsRemovesAndWaitsForItsWorkers) {
  std::shared_ptr<GateTask> running;
  std::atomic<int> runs{0};
  {
    CTaskPool pool;
    running = AddStartedGate(pool, L"running");
    ASSERT_TRUE(running);
    for (int i = 0; i < 3; ++i) pool.AddTask(L"w" + std::to_wstring(i), std::make_shared<CountTask>(&runs));
  }
  // Returned only after the worker left the run; the waiting tasks never ran.
  EXPECT_TRUE(running->finished.load());
  EXPECT_EQ(0, runs.load());
  EXPECT_GE(running->stops.load(), 1);
}

TEST(TaskPool, DestructorWaitsForWorkersThatEndOnTheirOwn) {
  // Workers that ended by themselves are joined too: nothing of the pool is
  // touched after it is gone (ThreadSanitizer sees it otherwise).
  for (int round = 0; round < 200; ++round) {
    std::atomic<int> runs{0};
    {
      CTaskPool pool(2);
      pool.AddTask(L"a", std::make_shared<CountTask>(&runs));
      pool.AddTask(L"b", std::make_shared<CountTask>(&runs));
      while (runs.load() < 2) std::this_thread::yield();  // the workers are ending now
    }
  }
}

}  // namespace
