// The thread wrapper of the download manager: start, stop flag, move while
// running, and a second start of a finished task.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "services/ThreadTask.h"

namespace {

TEST(ThreadTask, StopSetsTheFlagAndJoins) {
  std::atomic<bool> stop{true};
  std::atomic<int> rounds{0};
  threadtask<bool> task(std::packaged_task<bool()>([&] {
    while (!stop) ++rounds;
    return true;
  }));
  EXPECT_FALSE(task.isRunning());
  EXPECT_EQ(task.getId(), 0u);
  task.setStopFlag(&stop);
  ASSERT_TRUE(task.start());  // clears the flag
  EXPECT_NE(task.getId(), 0u);
  EXPECT_TRUE(task.start());  // running: nothing more
  // Moved while its thread runs, the task goes on and still stops.
  threadtask<bool> moved(std::move(task));
  EXPECT_EQ(task.getId(), 0u);
  EXPECT_FALSE(task.isRunning());
  while (rounds == 0) std::this_thread::yield();
  EXPECT_TRUE(moved.isRunning());
  moved.stop();
  EXPECT_TRUE(stop);
  EXPECT_FALSE(moved.isRunning());
  EXPECT_EQ(moved.getId(), 0u);
  EXPECT_FALSE(moved.start());  // the task is released
}

TEST(ThreadTask, AFinishedTaskDoesNotStartAgain) {
  std::atomic<int> runs{0};
  threadtask<bool> task(std::packaged_task<bool()>([&] { return ++runs > 0; }));
  ASSERT_TRUE(task.start());
  while (!task.isReady()) std::this_thread::yield();
  EXPECT_FALSE(task.isRunning());
  EXPECT_FALSE(task.start());
  task.join();
  EXPECT_EQ(runs, 1);
  // A new task in its place runs.
  task = std::packaged_task<bool()>([&] { return ++runs > 0; });
  ASSERT_TRUE(task.start());
  task.join();
  EXPECT_EQ(runs, 2);
}

TEST(ThreadTask, AResetKeepsAFinishedTaskFinished) {
  std::atomic<int> runs{0};
  threadtask<bool> task(std::packaged_task<bool()>([&] { return ++runs > 0; }));
  ASSERT_TRUE(task.start());
  task.reset();  // joins; the result is set
  EXPECT_FALSE(task.isRunning());
  EXPECT_FALSE(task.start());
  task.join();
  EXPECT_EQ(runs, 1);
  // A task reset before it ever ran still runs once.
  threadtask<bool> unstarted(std::packaged_task<bool()>([&] { return ++runs > 0; }));
  unstarted.reset();
  ASSERT_TRUE(unstarted.start());
  unstarted.join();
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(unstarted.start());
}

}  // namespace
