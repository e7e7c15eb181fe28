// Image slots for the window tests: colour boxes and "pictures" of sizes the test names, all
// in one pixel format.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/surface.h"
#include "text/message_window.h"

class FakeSlots : public IImageSlots {
 public:
  explicit FakeSlots(int format) : format_(format) {}

  // The size and alpha choice that LoadImageSlot gives a name; a test fills the map before the
  // name is loaded.
  struct Picture { int w, h; bool alpha; };
  std::map<std::string, Picture> pictures;

  int ColourSlot(int width, int height, int r, int g, int b) override {
    auto s = std::make_unique<CDirectDrawSurface>();
    if (s->CreateInFormat(width, height, CDirectDrawSurface::kCapsSystemMemory, format_) != 0) return -1;
    s->FillRect(0, 0, width, height, r, g, b);
    return Store(std::move(s));
  }
  // A name missing from pictures still gets a slot, holding a surface on which CreateInFormat was
  // never called.
  int LoadImageSlot(const char* name) override {
    auto it = pictures.find(name);
    auto s = std::make_unique<CDirectDrawSurface>();
    if (it != pictures.end()) {
      s->CreateInFormat(it->second.w, it->second.h, CDirectDrawSurface::kCapsSystemMemory, format_);
      s->FillRect(0, 0, it->second.w, it->second.h, 0, 0, 255);
      if (it->second.alpha) s->alpha.Fill(200);
    }
    return Store(std::move(s));
  }
  // Logs each requested number, even one out of range or already empty, so tests can check the
  // calls themselves.
  void ReleaseSlot(int slot) override {
    if (slot >= 0 && slot < static_cast<int>(slots.size())) slots[slot].reset();
    released.push_back(slot);
  }
  // The surface stays owned by slots, so the pointer is valid only until that slot is released.
  CDirectDrawSurface* SlotSurface(int slot) override {
    return slot >= 0 && slot < static_cast<int>(slots.size()) ? slots[slot].get() : nullptr;
  }

  std::vector<std::unique_ptr<CDirectDrawSurface>> slots;
  std::vector<int> released;

 private:
  // Fills the lowest empty slot before growing: with 0 to 2 in use and 1 released, the next
  // surface gets 1.
  int Store(std::unique_ptr<CDirectDrawSurface> s) {
    for (size_t i = 0; i < slots.size(); ++i)
      if (!slots[i]) {
        slots[i] = std::move(s);
        return static_cast<int>(i);
      }
    slots.push_back(std::move(s));
    return static_cast<int>(slots.size() - 1);
  }
  int format_;
};
