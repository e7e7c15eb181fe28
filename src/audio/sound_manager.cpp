/*
 * Owns the sound device, creates buffers on it and tracks the streamed ones. Init has to succeed
 * before CreateBuffer can make anything; a stream that was created then enters the registry, from
 * which an activation message restores it. registryLock_ guards the list wherever it is touched.
 */
#include "audio/sound_manager.h"

#include <algorithm>

#include "audio/sound_buffer.h"
#include "platform/sound_device.h"

CSoundManager::CSoundManager() : CMsgReceiver("CSoundManager") {}

CSoundManager::~CSoundManager() {
  // Buffers still registered give their device buffers back before the device goes.
  std::list<CSoundBuffer*> left;
  {
    std::lock_guard<std::mutex> guard(registryLock_);
    // The mutex is not recursive, so the list is moved out and walked after the lock is released.
    left.swap(registry_);
  }
  for (CSoundBuffer* b : left) {
    // Detached first, so the buffer no longer refers to a manager that is going away.
    b->SetRegistry(nullptr);
    b->Destroy();
  }
}

int CSoundManager::Init(HWND window) {
  (void)window;
  if (initialised_) return 0;
  // Kept local until the format is accepted; after a failure the device is dropped and Init can be
  // called again.
  auto device = std::make_unique<CSoundDeviceStandIn>();
  int hr = device->SetPrimaryFormat(SoundFormat::Pcm(2, 44100, 16));
  if (hr != kDsOk) return hr;
  device_ = std::move(device);
  initialised_ = true;
  return 0;
}

int CSoundManager::CreateBuffer(CSoundBuffer& buffer, const uint8_t* data, size_t size, int kind) {
  if (!initialised_) return 1;
  // Bit 0 wins: kind 3 makes a static buffer, which is not registered here.
  if (kind & 1) return buffer.CreateStaticSoundBuffer(device_.get(), data, size);
  if (kind & 2) {
    int rc = buffer.CreateStreamSoundBuffer(device_.get(), data, size);
    if (rc == 0) Register(&buffer);
    return rc;
  }
  return 0;
}

void CSoundManager::Register(CSoundBuffer* buffer) {
  if (!buffer) return;
  std::lock_guard<std::mutex> guard(registryLock_);
  if (std::find(registry_.begin(), registry_.end(), buffer) == registry_.end()) registry_.push_back(buffer);
  buffer->SetRegistry(this);
}

int CSoundManager::Unregister(CSoundBuffer* buffer) {
  std::lock_guard<std::mutex> guard(registryLock_);
  auto it = std::find(registry_.begin(), registry_.end(), buffer);
  if (it == registry_.end()) return 0;
  registry_.erase(it);
  buffer->SetRegistry(nullptr);
  return 1;
}

size_t CSoundManager::RegisteredCount() {
  std::lock_guard<std::mutex> guard(registryLock_);
  return registry_.size();
}

int CSoundManager::WndProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_ACTIVATEAPP && wParam != 0) {
    std::lock_guard<std::mutex> guard(registryLock_);
    // Runs under registryLock_, so Restore must not call back into Register or Unregister.
    for (CSoundBuffer* b : registry_) b->Restore();
  }
  return 0;
}
