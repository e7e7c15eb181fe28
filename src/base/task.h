// Everything that acts once per frame is a task, kept in one list ordered by an unsigned 32-bit
// priority (smaller runs earlier; among equal priorities the newest runs first). Each task has
// sixteen per-phase handlers; the application runs its list twice per frame (phase 0, then 1).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CTask;
using TaskProc = int (*)(CTask* self);

// Common task priorities.
constexpr uint32_t kPriorityScreen = 0x70000000u;
constexpr uint32_t kPriorityNormal = 0x80000000u;
constexpr uint32_t kPriorityWeather = 0x90000000u;
constexpr uint32_t kPriorityOverlay = 0xA0000000u;
constexpr uint32_t kPriorityFlip = 0xFFFFFFFEu;

class CTask {
 public:
  static constexpr int kPhaseCount = 16;

  CTask();
  virtual int EventProc(int phase);
  // Does not unlink: a task must be out of its list before it is destroyed.
  virtual ~CTask();

  CTask(const CTask&) = delete;
  CTask& operator=(const CTask&) = delete;

  // Stores a member function of a derived class as the handler of one phase:
  //   SetProc<&CGameMain::GameFrame>(1);
  template <auto Member>
  void SetProc(int phase) {
    if (phase < 0 || phase >= kPhaseCount) return;
    procs[phase] = [](CTask* self) -> int {
      using Owner = typename MemberOwner<decltype(Member)>::type;
      return (static_cast<Owner*>(self)->*Member)();
    };
  }

  int suspended = 0;
  int killRequested = 0;
  int ownedByManager = 0;
  std::string name = "DefaultName";
  TaskProc procs[kPhaseCount];
  uint32_t priority = 0;
  CTask* next = nullptr;
  CTask* prev = nullptr;

 private:
  template <typename T>
  struct MemberOwner;
  template <typename C, typename R>
  struct MemberOwner<R (C::*)()> {
    using type = C;
  };
};

// The wait record through which one task waits for another to end.
struct CWaitLink {
  CWaitLink* link = nullptr;  // the record of the task that waits for this one
  uint8_t waiting = 0;
  uint8_t done = 0;

  void Reset() {
    link = nullptr;
    waiting = 0;
    done = 0;
  }
  // Call after starting the other task: its link points at this record and we wait.
  void WaitFor(CWaitLink& started) {
    started.link = this;
    waiting = 1;
  }
  // Called by a task when it ends.
  void Signal() {
    if (link) {
      link->done = 1;
      link = nullptr;
    }
  }
  // First thing in a waiting task's frame: true while it must still wait (do nothing this frame).
  bool Poll() {
    if (done == 1) {
      waiting = 0;
      done = 0;
    }
    return waiting == 1;
  }
};

class CTaskManager {
 public:
  CTaskManager();
  ~CTaskManager();
  CTaskManager(const CTaskManager&) = delete;
  CTaskManager& operator=(const CTaskManager&) = delete;

  int Contains(const CTask* task) const;
  // 0 added; 1 refused (priority 0xFFFFFFFF); 2 already listed (nothing changes).
  int Add(CTask* task, uint32_t priority);
  int AddOwned(CTask* task, uint32_t priority, int owned);
  // 2 no successor (unlinked or tail); 1 no predecessor (head); 0 unlinked; 3 unlinked and
  // queued for destruction (owned).
  int Remove(CTask* task);
  void Run(int phase);
  // Unlinks every task that asked to leave (the end of each run).
  void Sweep();
  void EndFrame();
  void Clear();
  void SetSuspended(uint32_t low, uint32_t high, int value);

  CTask* Head() { return &head_; }
  CTask* Tail() { return &tail_; }
  size_t PendingDeletes() const { return deleteQueue_.size(); }

 private:
  void DestroyQueue();

  CTask head_;
  CTask tail_;
  std::vector<CTask*> deleteQueue_;
  int deletesPending_ = 0;
};
