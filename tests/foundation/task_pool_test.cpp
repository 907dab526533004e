/*
 * Drives CTaskPool from many threads and checks its scheduling rules. Tasks wait in the order they
 * were added, a name that is still listed is dropped, no more than the maximum run at once, and
 * each waiting task gets a worker while there is room. Gate tasks block inside Run until they are
 * opened or stopped, so a test can keep a worker busy and then pause, resume, stop, remove or
 * destroy around it. Pausing a running task suspends its worker's thread, so a run cannot end
 * until it is resumed. SequenceRun replays scripted steps and always destroys the pool last, with
 * a fallback that frees every task so a hang cannot stall the suite.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../support/bounded_call.h"
#include "foundation/TaskPool.h"
#include "missing_key_text.h"
#include "win32/messages.h"
#include "win32/thread_suspend.h"

namespace {

// Waits for a condition another thread makes true; the limit only keeps a
// broken pool from hanging the suite.
template <class Pred>
bool Eventually(Pred pred) {
  // Polls once a millisecond and gives up with false only after 60 seconds without the condition.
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
    // Each task bumps its own counter, so any count above one shows that a task ran twice.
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
    // Set before waiting, so AddStartedGate can tell that a worker is inside Run.
    started = true;
    std::unique_lock<std::mutex> lock(m);
    // Either the gate or a stop ends the wait; a spurious wake with neither flag set simply waits
    // again.
    cv.wait(lock, [this] { return open || stopped; });
    finished = true;
    return 0;
  }
  void Stop() override {
    // Counted even if the run has already ended, so tests can check how many times the pool called
    // Stop.
    stops.fetch_add(1);
    {
      std::lock_guard<std::mutex> lock(m);
      // The flag changes under the mutex, so the waiting run cannot test the flags between the
      // change and the notify and then miss the wake.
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
  // Both flags are guarded by m.
  bool open = false, stopped = false;
};

// A gate task listed under `name`, once its run has started; null when it never starts.
std::shared_ptr<GateTask> AddStartedGate(CTaskPool& pool, const std::wstring& name) {
  auto gate = std::make_shared<GateTask>();
  pool.AddTask(name, gate);
  // Returns only once Run is under way, so the caller knows the gate is holding a worker.
  return Eventually([&] { return gate->started.load(); }) ? gate : nullptr;
}

TEST(TaskPool, ThousandsOfTinyTasksAddedWhileWorkersEndAllRunOnce) {
  // Runs once with a single worker and once with three.
  for (int max : {1, 3}) {
    const int kTasks = 3000;
    // One counter per task, atomic because workers bump them from their own threads.
    std::vector<std::atomic<int>> runs(kTasks);
    {
      CTaskPool pool(max);
      // Two adders, so tasks arrive while workers find the list empty and end.
      std::thread other([&] {
        // Odd indices are added from this thread and even ones below, so names never clash and
        // each task is listed once.
        for (int i = 1; i < kTasks; i += 2) pool.AddTask(L"t" + std::to_wstring(i), std::make_shared<CountTask>(&runs[i]));
      });
      for (int i = 0; i < kTasks; i += 2) pool.AddTask(L"t" + std::to_wstring(i), std::make_shared<CountTask>(&runs[i]));
      other.join();
      // A count of zero means every task has left the list, not just been picked up by a worker.
      ASSERT_TRUE(Eventually([&] { return pool.GetTaskCount() == 0; })) << pool.GetTaskCount() << " left waiting";
      EXPECT_LE(pool.Counter().GetAliveThreadNum(), max);
    }
    // Checked after the pool is destroyed, once no worker can still be running a task.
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
  // The gate holds the only worker, so the tasks added next queue up behind it without running.
  auto gate = AddStartedGate(pool, L"gate");
  ASSERT_TRUE(gate);
  for (int i = 0; i < 5; ++i) pool.AddTask(L"n" + std::to_wstring(i), std::make_shared<OrderTask>(i, &order, &m));
  // n2 is still waiting, so this second task under the same name is dropped and 99 never appears.
  pool.AddTask(L"n2", std::make_shared<OrderTask>(99, &order, &m));  // name still listed: dropped
  // Six tasks are listed but only one worker is alive: the default pool runs one task at a time.
  EXPECT_EQ(1, pool.Counter().GetAliveThreadNum());
  gate->Open();
  ASSERT_TRUE(Eventually([&] { return pool.GetTaskCount() == 0; }));
  std::lock_guard<std::mutex> l(m);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), order);
}

TEST(TaskPool, MaximumAndQueries) {
  // A maximum of zero or less is raised to one.
  EXPECT_EQ(1, CTaskPool(0).Counter().GetMaxThreadNum());
  EXPECT_EQ(1, CTaskPool(-5).Counter().GetMaxThreadNum());
  EXPECT_EQ(4, CTaskPool(4).Counter().GetMaxThreadNum());
  CTaskPool pool;
  // An unknown name gives state -1, and every control call on it returns false.
  EXPECT_EQ(-1, pool.GetTaskState(L"none"));
  EXPECT_FALSE(pool.StopTask(L"none"));
  EXPECT_FALSE(pool.PauseTask(L"none"));
  EXPECT_FALSE(pool.ResumeTask(L"none"));
  // With no task at index 0 the result is null.
  EXPECT_FALSE(pool.GetTaskAt(0));
  ExpectMissingKeyText([&] { pool.GetTask(L"none"); });
}

TEST(TaskPool, PauseSuspendsTheWorkerAndOthersGoOn) {
  CTaskPool pool;
  auto a = AddStartedGate(pool, L"a");
  ASSERT_TRUE(a);
  // Pausing a running task suspends its worker, as the counter of suspended threads shows.
  ASSERT_TRUE(pool.PauseTask(L"a"));
  EXPECT_TRUE(pool.GetTaskState(L"a") & TASK_PAUSED);
  EXPECT_EQ(1, pool.Counter().GetSuspendedThreadNum());

  // The gate opens, but the suspended worker cannot leave its run.
  a->Open();
  std::atomic<int> runs{0};
  pool.AddTask(L"b", std::make_shared<CountTask>(&runs));
  // b still gets a worker and runs while a's worker stays suspended.
  ASSERT_TRUE(Eventually([&] { return runs.load() == 1 && !pool.HasTask(L"b"); }));
  // The gate is open, but a suspended thread cannot see it, so the run has not finished.
  EXPECT_FALSE(a->finished.load());
  EXPECT_TRUE(pool.HasTask(L"a"));

  ASSERT_TRUE(pool.ResumeTask(L"a"));
  // Once resumed, the run sees its open gate, returns, and the task leaves the list.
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
  // Paused before any worker took it, the task no longer counts as waiting.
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
  // The task is paused with its thread suspended; Stop resumes the thread first so the run can
  // wake and return.
  ASSERT_TRUE(pool.StopTask(L"a"));
  // Stop reaches the task exactly once.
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
  // Right after PauseAll both running tasks show a pause request.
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
      // Without the hold, the pause would suspend this very thread inside Run, and no one would
      // ever resume it.
      Win32HoldSuspension();
      pool->PauseTask(L"self");
      // Read back before Run returns, to prove that the task was marked paused when it returned.
      paused = (pool->GetTaskState(L"self") & TASK_PAUSED) != 0;
      return 0;
    }
    void Stop() override {}
    CTaskPool* pool;
    std::atomic<bool> paused{false};
  };
  auto task = std::make_shared<PauseSelf>(&pool);
  pool.AddTask(L"self", task);
  // Even though it is marked paused, a task whose run has returned must be removed.
  ASSERT_TRUE(Eventually([&] { return !pool.HasTask(L"self"); })) << "a returned, paused task stayed listed";
  EXPECT_TRUE(task->paused.load());
  EXPECT_TRUE(Eventually([&] { return pool.Counter().GetAliveThreadNum() == 0; }));
  // No worker is counted as running once the last one has ended.
  EXPECT_EQ(0, pool.Counter().GetCurThreadNum());
}

TEST(TaskPool, DestructorStopsRemovesAndWaitsForItsWorkers) {
  std::shared_ptr<GateTask> running;
  std::atomic<int> runs{0};
  {
    CTaskPool pool;
    running = AddStartedGate(pool, L"running");
    ASSERT_TRUE(running);
    // These three wait behind the gate for the only worker.
    for (int i = 0; i < 3; ++i) pool.AddTask(L"w" + std::to_wstring(i), std::make_shared<CountTask>(&runs));
  }
  // Returned only after the worker left the run; the waiting tasks never ran.
  EXPECT_TRUE(running->finished.load());
  EXPECT_EQ(0, runs.load());
  // The destructor's stop is what released the gate, so at least one stop was counted.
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

// A gate task whose stop returns only once its run has ended and it has left
// the list, as a loaded machine may order it: the tasks behind it move up.
class LeavesBeforeStopReturnsTask : public GateTask {
 public:
  // Keeps the pool and its own name so Stop can watch the list for this task.
  LeavesBeforeStopReturnsTask(CTaskPool* pool, std::wstring name) : pool_(pool), name_(std::move(name)) {}
  void Stop() override {
    GateTask::Stop();
    // Inside Stop, waits until the pool has removed this task, so the tasks after it have already
    // moved up the list when Stop returns; left records whether that happened.
    left = Eventually([this] { return !pool_->HasTask(name_); });
  }
  std::atomic<bool> left{false};

 private:
  CTaskPool* pool_;
  std::wstring name_;
};

TEST(TaskPool, StoppingAllReachesTasksThatMovedUpWhenOneLeft) {
  enum class How { StopAll, Destroy };
  for (How how : {How::StopAll, How::Destroy}) {
    SCOPED_TRACE(how == How::StopAll ? "StopAll" : "destruction");
    // Three slots, so first, second and third all run at the same time.
    auto pool = std::make_unique<CTaskPool>(3);
    auto first = std::make_shared<LeavesBeforeStopReturnsTask>(pool.get(), L"first");
    pool->AddTask(L"first", first);
    auto second = AddStartedGate(*pool, L"second");
    auto third = AddStartedGate(*pool, L"third");
    ASSERT_TRUE(second && third && Eventually([&] { return first->started.load(); }));
    if (how == How::StopAll) {
      // StopAll must still reach second and third, even though the list shifted under it while
      // first's Stop ran.
      pool->StopAll();
    } else {
      // If destruction skipped second or third it would wait on their gates; the fallback opens
      // them so the test can end, and the check fails.
      EXPECT_TRUE(ReturnsWithin([&] { pool.reset(); },
                                [&] {
                                  second->Open();
                                  third->Open();
                                }))
          << "destruction waited for a task it never stopped";
    }
    EXPECT_TRUE(first->left.load());
    // Each task that moved up was stopped exactly once.
    EXPECT_EQ(1, second->stops.load());
    EXPECT_EQ(1, third->stops.load());
  }
}

// ---- Pause, resume, stop, remove and destroy in sequence ------------------------

// A task the sequences drive: its run waits for its gate, for a stop (unless
// it is stubborn), or for the word to pause itself, which it does through the
// pool by its own name.
class ScriptTask : public ITask {
 public:
  ScriptTask(CTaskPool* pool, std::wstring name, bool stubborn) : pool_(pool), name_(std::move(name)), stubborn_(stubborn) {}
  int Run() override {
    started = true;
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      // Wakes for an open gate, for a stop unless the task is stubborn, or for a request to pause
      // itself.
      cv_.wait(lock, [this] { return open_ || (stopped_ && !stubborn_) || pauseSelf_; });
      if (!pauseSelf_) break;
      pauseSelf_ = false;
      // The lock is dropped around PauseTask so the pool can suspend this thread without it
      // holding m_, which Stop, Open and PauseItself all need.
      lock.unlock();
      pool_->PauseTask(name_);
      lock.lock();
    }
    finished = true;
    return 0;
  }
  void Stop() override { Signal([this] { stopped_ = true; }); }
  void Open() { Signal([this] { open_ = true; }); }
  void PauseItself() { Signal([this] { pauseSelf_ = true; }); }
  std::atomic<bool> started{false}, finished{false};

 private:
  template <class F>
  void Signal(F change) {
    {
      std::lock_guard<std::mutex> lock(m_);
      change();
    }
    cv_.notify_all();
  }
  CTaskPool* pool_;
  std::wstring name_;
  bool stubborn_;
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false, stopped_ = false, pauseSelf_ = false;
};

enum class Op { Add, Started, Pause, PauseItself, Resume, Stop, Remove, Open, Left };
struct Step {
  Op op;
  const wchar_t* task;
};
enum class End { Drain, Destroy };
struct Sequence {
  const char* what;
  int32_t max;
  std::vector<Step> steps;
  End end;
  std::vector<std::wstring> stubborn;  // tasks that ignore a stop
};

class SequenceRun {
 public:
  // The pool is held by pointer so Destroy can end it at a chosen moment through reset.
  explicit SequenceRun(const Sequence& s) : s_(s), pool_(new CTaskPool(s.max)) {}

  // The steps until one cannot be taken, the end, then destruction always.
  void Play() {
    bool going = true;
    for (size_t i = 0; going && i < s_.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      // After each step, no waiting task may be left without a worker while a slot is free; a
      // failed wait ends the steps.
      going = Do(s_.steps[i]) && EveryWaitingTaskHasAWorker();
    }
    // The pool is drained only when every step went through; it is destroyed either way.
    if (going && s_.end == End::Drain) Drain();
    Destroy();
  }

 private:
  // False when the sequence cannot go on.
  bool Do(const Step& step) {
    const std::wstring name = step.task;
    switch (step.op) {
      case Op::Add: {
        // A stubborn task ignores Stop, so only an open gate ends its run.
        bool stubborn = std::find(s_.stubborn.begin(), s_.stubborn.end(), name) != s_.stubborn.end();
        // Kept in the map so the test can still read its flags after the pool has dropped it.
        tasks_[name] = std::make_shared<ScriptTask>(pool_.get(), name, stubborn);
        pool_->AddTask(name, tasks_[name]);
        break;
      }
      case Op::Started:
        if (!Eventually([&] { return tasks_[name]->started.load(); })) {
          ADD_FAILURE() << "never started";
          return false;
        }
        break;
      case Op::Pause: EXPECT_TRUE(pool_->PauseTask(name)); break;
      case Op::PauseItself:
        tasks_[name]->PauseItself();
        // The pause happens on the task's own thread, so the test waits until the paused bit
        // appears.
        if (!Eventually([&] { return (tasks_[name]->GetState() & TASK_PAUSED) != 0; })) {
          ADD_FAILURE() << "never paused";
          return false;
        }
        break;
      case Op::Resume: EXPECT_TRUE(pool_->ResumeTask(name)); break;
      case Op::Stop: EXPECT_TRUE(pool_->StopTask(name)); break;
      case Op::Remove: pool_->RemoveTask(name); break;
      case Op::Open: tasks_[name]->Open(); break;
      case Op::Left:
        if (!Eventually([&] { return !pool_->HasTask(name); })) {
          ADD_FAILURE() << "never left the list";
          return false;
        }
        break;
    }
    return true;
  }

  // A listed task that waits (not paused) while fewer tasks run than allowed
  // must get a worker.
  bool EveryWaitingTaskHasAWorker() {
    bool ok = Eventually([&] {
      int running = 0;
      bool waiting = false;
      for (auto& [name, task] : tasks_) {
        const int32_t state = task->GetState();
        // A task that started, has not finished and is not paused is holding a worker.
        if (task->started && !task->finished && !(state & TASK_PAUSED)) ++running;
        if (pool_->HasTask(name) && (state & TASK_WAITING)) waiting = true;
      }
      // Passes when nothing waits or the running count has reached the maximum; for example, with
      // a maximum of 2, one running task and one waiting, it keeps polling until the waiting one
      // starts.
      return !waiting || running >= s_.max;
    });
    EXPECT_TRUE(ok) << "a waiting task has no worker";
    return ok;
  }

  // Everything may end: gates open, paused tasks resume. Every task that
  // started ends, the list empties and no worker is counted any more.
  void Drain() {
    // All gates open first, so any run that is resumed can return at once.
    for (auto& [name, task] : tasks_) task->Open();
    for (auto& [name, task] : tasks_)
      if (pool_->HasTask(name) && !(task->GetState() & TASK_WAITING)) pool_->ResumeTask(name);
    EXPECT_TRUE(Eventually([&] {
      return pool_->GetTaskCount() == 0 && pool_->Counter().GetAliveThreadNum() == 0 &&
             pool_->Counter().GetCurThreadNum() == 0;
    })) << "left: " << pool_->GetTaskCount() << " tasks, " << pool_->Counter().GetAliveThreadNum() << " alive, "
        << pool_->Counter().GetCurThreadNum() << " running";
    EXPECT_FALSE(pool_->IsBusy(true));
    for (auto& [name, task] : tasks_) EXPECT_EQ(task->started.load(), task->finished.load()) << "task " << name.size();
  }

  // Destruction returns; should it hang, every task is let go so the test ends.
  void Destroy() {
    EXPECT_TRUE(ReturnsWithin([&] { pool_.reset(); },
                              [&] {
                                for (auto& [name, task] : tasks_) {
                                  task->Open();
                                  // Down to a count of 0; (DWORD)-1 says the thread is gone.
                                  for (int i = 0; i < 64; ++i) {
                                    // ResumeThread lowers the suspend count by one and returns the
                                    // count it had before; stopping at 1 or less leaves the thread
                                    // running, and 64 bounds the loop.
                                    const DWORD previous = ResumeThread(task->GetThread());
                                    if (previous == static_cast<DWORD>(-1) || previous <= 1) break;
                                  }
                                }
                              }))
        << "destruction did not return";
    // Destruction must not return before every run that started has ended.
    for (auto& [name, task] : tasks_) EXPECT_EQ(task->started.load(), task->finished.load());
  }

  const Sequence& s_;
  std::unique_ptr<CTaskPool> pool_;
  std::map<std::wstring, std::shared_ptr<ScriptTask>> tasks_;
};

TEST(TaskPool, SequencesOfPauseResumeStopRemoveAndDestroy) {
  using O = Op;
  // Each sequence gives a maximum, its steps, how it ends, and the tasks that ignore Stop. In the
  // resume-pending cases a paused, stubborn a is resumed and then stopped, and it leaves only once
  // its gate opens.
  const Sequence sequences[] = {
      {"a task that pauses itself hands its worker on", 1,
       {{O::Add, L"a"}, {O::Started, L"a"}, {O::Add, L"b"}, {O::PauseItself, L"a"}, {O::Started, L"b"},
        {O::Open, L"b"}, {O::Left, L"b"}, {O::Resume, L"a"}, {O::Open, L"a"}},
       End::Drain, {}},
      {"a task that pauses itself below the maximum", 2,
       {{O::Add, L"a"}, {O::Started, L"a"}, {O::Add, L"b"}, {O::Started, L"b"}, {O::Add, L"c"},
        {O::PauseItself, L"a"}, {O::Started, L"c"}},
       End::Drain, {}},
      {"a task that pauses itself, then is stopped", 1,
       {{O::Add, L"a"}, {O::Started, L"a"}, {O::PauseItself, L"a"}, {O::Add, L"b"}, {O::Started, L"b"},
        {O::Stop, L"a"}, {O::Left, L"a"}},
       End::Drain, {}},
      {"stopping a paused task with a resume pending, at the maximum of two", 2,
       {{O::Add, L"a"}, {O::Started, L"a"}, {O::Add, L"b"}, {O::Started, L"b"}, {O::Pause, L"a"},
        {O::Add, L"c"}, {O::Started, L"c"}, {O::Resume, L"a"}, {O::Stop, L"a"}, {O::Open, L"b"}, {O::Left, L"b"},
        {O::Open, L"c"}, {O::Left, L"c"}, {O::Open, L"a"}, {O::Left, L"a"}, {O::Add, L"d"}, {O::Add, L"e"},
        {O::Started, L"d"}, {O::Started, L"e"}},
       End::Drain, {L"a"}},
      {"stopping a paused task with a resume pending, at the maximum of one", 1,
       {{O::Add, L"a"}, {O::Started, L"a"}, {O::Pause, L"a"}, {O::Add, L"b"}, {O::Started, L"b"}, {O::Resume, L"a"},
        {O::Stop, L"a"}, {O::Open, L"b"}, {O::Left, L"b"}, {O::Open, L"a"}, {O::Left, L"a"}},
       End::Drain, {L"a"}},
      {"stopping a paused task with a resume pending, below the maximum", 3,
       {{O::Add, L"a"}, {O::Started, L"a"}, {O::Pause, L"a"}, {O::Add, L"b"}, {O::Started, L"b"}, {O::Resume, L"a"},
        {O::Stop, L"a"}, {O::Left, L"a"}},
       End::Drain, {}},
      {"pause and resume below the maximum", 3,
       {{O::Add, L"a"}, {O::Add, L"b"}, {O::Started, L"a"}, {O::Started, L"b"}, {O::Pause, L"a"}, {O::Pause, L"b"},
        {O::Add, L"c"}, {O::Started, L"c"}, {O::Resume, L"a"}, {O::Resume, L"b"}},
       End::Drain, {}},
      {"paused before it started, then resumed", 1,
       {{O::Add, L"a"}, {O::Started, L"a"}, {O::Add, L"b"}, {O::Pause, L"b"}, {O::Open, L"a"}, {O::Left, L"a"},
        {O::Resume, L"b"}, {O::Started, L"b"}},
       End::Drain, {}},
      {"destroyed after a paused task was removed by name", 1,
       {{O::Add, L"a"}, {O::Started, L"a"}, {O::Pause, L"a"}, {O::Remove, L"a"}},
       End::Destroy, {}},
      {"destroyed after a paused task was removed, others running", 2,
       {{O::Add, L"a"}, {O::Started, L"a"}, {O::Add, L"b"}, {O::Started, L"b"}, {O::Pause, L"a"}, {O::Remove, L"a"},
        {O::Add, L"c"}, {O::Started, L"c"}},
       End::Destroy, {}},
      {"destroyed after a task that paused itself was removed", 1,
       {{O::Add, L"a"}, {O::Started, L"a"}, {O::Add, L"b"}, {O::PauseItself, L"a"}, {O::Started, L"b"},
        {O::Remove, L"a"}},
       End::Destroy, {}},
      {"destroyed after a running task was removed by name", 1,
       {{O::Add, L"a"}, {O::Started, L"a"}, {O::Remove, L"a"}, {O::Add, L"b"}},
       End::Destroy, {}},
      {"destroyed with a resume pending", 1,
       {{O::Add, L"a"}, {O::Started, L"a"}, {O::Pause, L"a"}, {O::Add, L"b"}, {O::Started, L"b"}, {O::Resume, L"a"}},
       End::Destroy, {}},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.what);
    // Each sequence gets a fresh pool, which Play always destroys before the next sequence begins.
    SequenceRun(s).Play();
  }
}

// The workers' sends to the notification window wait for the window's thread;
// a pool destroyed on that thread serves them while it waits for its workers.
constexpr UINT kFirstPoolMessage = WM_TASKPOOL_WORKER_EXIT;
// The window procedure fills this on the window's thread, and the test reads it there once the
// pool is gone.
std::vector<UINT> g_poolMessages;  // the window's thread only

LRESULT CALLBACK PoolNotifyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Pool messages are recorded in the order they arrive; anything else goes to the default
  // procedure.
  if (msg >= kFirstPoolMessage && msg <= WM_TASKPOOL_NONE_ALIVE) {
    g_poolMessages.push_back(msg);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(TaskPool, DestroyedOnItsNotificationWindowsThread) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = PoolNotifyProc;
  wc.lpszClassName = L"TaskPoolNotifyWindow";
  RegisterClassExW(&wc);
  std::vector<UINT> received;
  // The window, the pool and its destruction all share one thread, so the workers' sends to the
  // window must be served while the destructor waits.
  const bool returned = ReturnsWithin([&] {
    // HWND_MESSAGE makes a message-only window that is never shown.
    HWND window = CreateWindowExW(0, L"TaskPoolNotifyWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                  nullptr);
    ASSERT_TRUE(window);
    g_poolMessages.clear();
    {
      CTaskPool pool;
      pool.SetNotifyWindow(window);
      ASSERT_TRUE(AddStartedGate(pool, L"running"));
    }
    received = g_poolMessages;
    DestroyWindow(window);
  });
  ASSERT_TRUE(returned) << "the destructor and the worker's send waited for each other";
  // The messages are worker exit, then none running, then none alive, each once.
  EXPECT_EQ((std::vector<UINT>{WM_TASKPOOL_WORKER_EXIT, WM_TASKPOOL_NONE_RUNNING, WM_TASKPOOL_NONE_ALIVE}), received);
}

// A name that is not listed throws without the list being read unguarded
// (ThreadSanitizer reports it otherwise) while others change the list.
TEST(TaskPool, GetTaskOfAMissingNameWhileTheListChanges) {
  std::atomic<int> runs{0};
  CTaskPool pool(2);
  std::atomic<bool> done{false};
  std::thread changer([&] {
    for (int i = 0; i < 2000; ++i) {
      pool.AddTask(L"t" + std::to_wstring(i), std::make_shared<CountTask>(&runs));
      // Removes the name added one round earlier; for i = 0 that is t-1, which was never added.
      pool.RemoveTask(L"t" + std::to_wstring(i - 1));
    }
    done = true;
  });
  while (!done) ExpectMissingKeyText([&] { pool.GetTask(L"missing"); });
  changer.join();
}

}  // namespace
