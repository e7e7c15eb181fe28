// CSoundManager: the one sound device of the process, buffer creation, and the registry of
// streamed buffers that are restored when the application becomes active again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

#include "base/msg_receiver.h"

class CSoundBuffer;
class CSoundDeviceStandIn;

// Destroy the channels (and stop the sound output) before the manager: the device lives here.
class CSoundManager : public CMsgReceiver {
 public:
  CSoundManager();
  ~CSoundManager() override;

  // 0 on success, else the device's error. Without it every buffer creation reports failure.
  int Init(HWND window);
  // 0 success; 1 not initialised; otherwise the buffer's creation code. kind bit 0: static,
  // else bit 1: streamed (and registered); neither: 0 without doing anything.
  int CreateBuffer(CSoundBuffer& buffer, const uint8_t* data, size_t size, int kind);
  void Register(CSoundBuffer* buffer);
  // 1 found and removed, else 0.
  int Unregister(CSoundBuffer* buffer);
  size_t RegisteredCount();

  // WM_ACTIVATEAPP with a non-zero wParam restores every registered buffer.
  int WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  bool Initialised() const { return initialised_; }
  // The device (for the sound output and the headless pump); null before Init.
  CSoundDeviceStandIn* Device() { return device_.get(); }

 private:
  std::unique_ptr<CSoundDeviceStandIn> device_;
  bool initialised_ = false;
  std::mutex registryLock_;
  std::list<CSoundBuffer*> registry_;
};
