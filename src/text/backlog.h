// The backlog as the game screen sees it.
#pragma once

class IBacklog {
 public:
  virtual ~IBacklog() = default;
  virtual int Count() const = 0;
  // 0 when there is nothing to show; otherwise the backlog takes over until it closes.
  virtual int OpenBacklog() = 0;
  virtual bool IsOpen() const = 0;
  virtual void Clear() = 0;
};
