/*
 * Checks the order in which a CTaskManager runs its tasks, and when a task is skipped, unlinked or
 * destroyed; the last test covers the signal between two CWaitLink objects. RecordingTask writes
 * its id and the phase number to a shared log, and Join turns that log into one string to compare.
 * Tasks on the stack are declared after the manager and so die before it, which is why the tests
 * unlink them before they return.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/task.h"

namespace {

// A task that records each call into a shared log, and can end itself in a chosen phase.
class RecordingTask : public CTask {
 public:
  RecordingTask(std::string id, std::vector<std::string>& log, int* destroyed = nullptr)
      : id_(std::move(id)), log_(log), destroyed_(destroyed) {
    SetProc<&RecordingTask::Phase0>(0);
    SetProc<&RecordingTask::Phase1>(1);
  }
  ~RecordingTask() override {
    // Only the ownership test passes a counter; tasks on the stack leave it null.
    if (destroyed_) ++*destroyed_;
  }
  int Phase0() {
    log_.push_back(id_ + "0");
    // This is only a request: Run unlinks the task afterwards, so phase 0 is still logged but
    // phase 1 is not.
    if (killInPhase0) killRequested = 1;
    return 0;
  }
  int Phase1() {
    log_.push_back(id_ + "1");
    return 0;
  }
  bool killInPhase0 = false;

 private:
  std::string id_;
  // Held by reference, so the log has to outlive the task.
  std::vector<std::string>& log_;
  int* destroyed_;
};

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  // Each entry is followed by a space, so expected strings end in one too.
  for (const auto& e : v) s += e + " ";
  return s;
}

}  // namespace

TEST(TaskManager, EqualPrioritiesRunNewestFirstAndLowerPrioritiesEarlier) {
  std::vector<std::string> log;
  CTaskManager tasks;
  RecordingTask a("A", log), b("B", log), c("C", log), early("E", log), late("L", log);
  EXPECT_EQ(tasks.Add(&a, 0x80000000u), 0);
  EXPECT_EQ(tasks.Add(&b, 0x80000000u), 0);
  EXPECT_EQ(tasks.Add(&late, 0x90000000u), 0);
  EXPECT_EQ(tasks.Add(&c, 0x80000000u), 0);
  EXPECT_EQ(tasks.Add(&early, 0x70000000u), 0);
  // A, B and C share a priority and were added in that order, so they run as C, B, A. The smaller
  // number of E puts it first and the larger one of L last.
  tasks.Run(0);
  EXPECT_EQ(Join(log), "E0 C0 B0 A0 L0 ");
  tasks.Clear();
}

TEST(TaskManager, AddResultsAndRemoveResults) {
  std::vector<std::string> log;
  CTaskManager tasks;
  RecordingTask a("A", log), b("B", log);
  // The highest value is refused with 1 and the task stays unlinked, so the next Add starts
  // afresh.
  EXPECT_EQ(tasks.Add(&a, 0xFFFFFFFFu), 1);
  EXPECT_EQ(tasks.Contains(&a), 0);
  EXPECT_EQ(tasks.Add(&a, 0x80000000u), 0);
  EXPECT_EQ(tasks.Add(&a, 0x70000000u), 2);
  EXPECT_EQ(a.priority, 0x80000000u);  // not updated
  EXPECT_EQ(tasks.Remove(&b), 2);      // not linked
  // The two sentinels cannot be removed: the tail gives the same 2 as a task that is not linked,
  // the head gives 1.
  EXPECT_EQ(tasks.Remove(tasks.Tail()), 2);
  EXPECT_EQ(tasks.Remove(tasks.Head()), 1);
  EXPECT_EQ(tasks.Remove(&a), 0);
  EXPECT_EQ(tasks.Contains(&a), 0);
  // An empty manager runs only its sentinels.
  tasks.Run(0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(tasks.Head()->next, tasks.Tail());
}

TEST(TaskManager, KillInPhaseZeroLeavesBeforePhaseOneAndSuspendedIsSkipped) {
  std::vector<std::string> log;
  CTaskManager tasks;
  RecordingTask a("A", log), b("B", log);
  a.killInPhase0 = true;
  tasks.Add(&a, 0x80000000u);
  tasks.Add(&b, 0x80000001u);
  b.suspended = 1;
  tasks.Run(0);
  tasks.Run(1);
  EXPECT_EQ(Join(log), "A0 ");
  EXPECT_EQ(tasks.Contains(&a), 0);
  EXPECT_EQ(tasks.Contains(&b), 1);
  // Unlinking also clears the request.
  EXPECT_EQ(a.killRequested, 0);
  tasks.Clear();
}

TEST(TaskManager, SetSuspendedCoversBothEndsOfTheRange) {
  std::vector<std::string> log;
  CTaskManager tasks;
  RecordingTask low("low", log), high("high", log), outside("out", log);
  tasks.Add(&low, 0x70000000u);
  tasks.Add(&high, 0x90000000u);
  tasks.Add(&outside, 0x90000001u);
  // Suspends all three tasks, so that the next call has something to undo. Its range ends at
  // 0x90000000, one below the priority of outside, which therefore stays suspended.
  tasks.SetSuspended(1, 0xFFFFFFFEu, 1);
  tasks.SetSuspended(0x70000000u, 0x90000000u, 0);
  EXPECT_EQ(low.suspended, 0);
  EXPECT_EQ(high.suspended, 0);
  EXPECT_EQ(outside.suspended, 1);
  tasks.Clear();
}

TEST(TaskManager, OwnedTasksAreDestroyedOnlyAfterAFrameThatRemovedNothing) {
  std::vector<std::string> log;
  int destroyed = 0;
  CTaskManager tasks;
  // The manager deletes these two, so the test never does.
  auto* first = new RecordingTask("F", log, &destroyed);
  auto* second = new RecordingTask("S", log, &destroyed);
  EXPECT_EQ(tasks.AddOwned(first, 0x80000000u, 1), 0);
  EXPECT_EQ(tasks.AddOwned(second, 0x80000000u, 1), 0);
  first->killRequested = 1;
  tasks.Run(0);  // removes first: its run queued a delete
  tasks.EndFrame();
  EXPECT_EQ(destroyed, 0);
  tasks.Run(0);  // removes nothing
  tasks.EndFrame();
  // The second task is still linked, so only the first has gone.
  EXPECT_EQ(destroyed, 1);
  // Clear destroys owned tasks at once.
  tasks.Clear();
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(tasks.Head()->next, tasks.Tail());
}

TEST(WaitLink, WaiterResumesAfterTheSignal) {
  CWaitLink waiter, started;
  waiter.WaitFor(started);
  // True means that the waiter still has to wait.
  EXPECT_TRUE(waiter.Poll());
  started.Signal();
  EXPECT_EQ(started.link, nullptr);
  EXPECT_FALSE(waiter.Poll());
  EXPECT_EQ(waiter.waiting, 0);
  // Signalling without a waiter does nothing.
  started.Signal();
  EXPECT_FALSE(waiter.Poll());
}
