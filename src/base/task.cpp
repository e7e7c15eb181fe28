/*
 * Runs tasks from a doubly linked list in ascending priority between two fixed end nodes. Run
 * calls the handler of one phase on the tasks in turn, then Sweep unlinks those that asked to be
 * killed. Tasks owned by the manager are not deleted on removal but wait in deleteQueue_, which
 * EndFrame empties once no removal has queued a task since the last Run began.
 */
#include "base/task.h"

namespace {
int DoNothing(CTask*) { return 0; }
}  // namespace

CTask::CTask() {
  // Each phase starts with a callable handler, so EventProc needs no null check.
  for (auto& proc : procs) proc = &DoNothing;
}

CTask::~CTask() = default;

int CTask::EventProc(int phase) {
  // A killed or suspended task does not reach its handler; the flag's value is returned instead.
  if (killRequested) return killRequested;
  if (suspended) return suspended;
  if (phase < 0 || phase >= kPhaseCount) return 0;
  return procs[phase](this);
}

CTaskManager::CTaskManager() {
  head_.name = "HeadTask";
  head_.priority = 0;
  tail_.name = "TailTask";
  // Add refuses this priority, so no task can end up behind the tail.
  tail_.priority = 0xFFFFFFFFu;
  head_.next = &tail_;
  tail_.prev = &head_;
}

CTaskManager::~CTaskManager() { DestroyQueue(); }

// Compares addresses without reading through the pointer; the two end nodes count as contained.
int CTaskManager::Contains(const CTask* task) const {
  for (const CTask* t = &head_; t; t = t->next)
    if (t == task) return 1;
  return 0;
}

int CTaskManager::Add(CTask* task, uint32_t priority) {
  if (priority == 0xFFFFFFFFu) return 1;
  if (Contains(task)) return 2;
  CTask* after = &head_;
  // Finds the last task of strictly lower priority, so a newcomer goes ahead of its equals: adding
  // 20 to 10, 20, 20 puts it right after the 10.
  for (CTask* t = &head_; t; t = t->next)
    if (t->priority < priority) after = t;
  task->priority = priority;
  task->next = after->next;
  if (after->next && after->next->prev) after->next->prev = task;
  after->next = task;
  task->prev = after;
  return 0;
}

int CTaskManager::AddOwned(CTask* task, uint32_t priority, int owned) {
  int result = Add(task, priority);
  if (result == 0) task->ownedByManager = owned;
  return result;
}

int CTaskManager::Remove(CTask* task) {
  // A missing link means the task is not listed or is an end node, which therefore cannot be
  // removed.
  if (!task->next) return 2;
  if (!task->prev) return 1;
  task->prev->next = task->next;
  task->next->prev = task->prev;
  task->next = nullptr;
  task->prev = nullptr;
  if (task->ownedByManager) {
    task->ownedByManager = 0;
    deleteQueue_.push_back(task);
    deletesPending_ = 1;
    return 3;
  }
  return 0;
}

void CTaskManager::Run(int phase) {
  deletesPending_ = 0;
  for (CTask* t = &head_; t;) {
    CTask* successorBefore = t->next;
    t->EventProc(phase);
    // A task that unlinked itself directly has no successor any more: go on where it stood.
    if (t->next == nullptr && t != &tail_)
      t = (successorBefore && Contains(successorBefore)) ? successorBefore : nullptr;
    else
      t = t->next;
  }
  Sweep();
}

void CTaskManager::Sweep() {
  for (CTask* t = head_.next; t && t != &tail_;) {
    // Read first, because Remove clears the task's links.
    CTask* successor = t->next;
    if (t->killRequested) {
      // The flags are reset so that the task can be added again and run.
      t->killRequested = 0;
      t->suspended = 0;
      Remove(t);
    }
    t = successor;
  }
}

void CTaskManager::EndFrame() {
  if (deletesPending_ == 0) DestroyQueue();
}

void CTaskManager::Clear() {
  for (CTask* t = &head_; t;) {
    CTask* successor = t->next;
    t->killRequested = 0;
    // The end nodes each lack one link, so they stay in place.
    if (t->prev && t->next) {
      t->prev->next = t->next;
      t->next->prev = t->prev;
      t->next = nullptr;
      t->prev = nullptr;
      if (t->ownedByManager) {
        t->ownedByManager = 0;
        deleteQueue_.push_back(t);
        deletesPending_ = 1;
      }
    }
    t = successor;
  }
  DestroyQueue();
}

void CTaskManager::SetSuspended(uint32_t low, uint32_t high, int value) {
  for (CTask* t = &head_; t; t = t->next)
    if (low <= t->priority && t->priority <= high) t->suspended = value;
}

void CTaskManager::DestroyQueue() {
  // Swapped out before deleting, so a destructor that queues another task does not change the
  // vector being walked.
  std::vector<CTask*> queue;
  queue.swap(deleteQueue_);
  for (CTask* t : queue) delete t;
}
