// The scene's layers: one background and 50 characters, each a picture (or a plain colour)
// placed, scaled, ordered by priority and optionally washed or given a face part. Commands
// edit the pending set; UpDate makes it the shown set.
#pragma once
#include <cstdint>

struct Layer {
  int used = 0;
  int blitMode = 0;  // 0 opaque copy, 2 blend by the picture's alpha plane
  char fileName[32] = {};
  int slot = -1;
  int x = 0, y = 0;
  int priority = 100;  // −1: not drawn
  int rate = 0;        // percent; 0 counts as 100
  int washOn = 0;
  uint8_t washA = 0, washR = 0, washG = 0, washB = 0;
  uint8_t r = 255, g = 255, b = 255;
};

struct LayerPart {
  char fileName[32] = {};
  int x = 0, y = 0;
};

struct LayerSet {
  static constexpr int kLayers = 51;  // 0 background, n + 1 character n
  static constexpr int kCharacters = 50;

  Layer layers[kLayers];
  int order[kLayers];
  LayerPart parts[kLayers];
  int currentLayer = 0;
  int scrollX = 0, scrollY = 0;
  char effectName[32] = {};
  int effectOn = 0;
  int mirror = 0;

  LayerSet() { Reset(); }
  void Reset();
};

// Rebuilds the drawing order: higher priority first, ties in layer order.
void SortLayers(LayerSet& set);

// The saved part of one image slot (the picture itself lives with the scene).
struct ImageSlotRecord {
  int refCount = 0;  // 0 = free
  char fileName[32] = {};  // "指定無し" for a colour box
  uint8_t r = 0, g = 0, b = 0;
  int width = 0, height = 0;
};

inline constexpr char kColourBoxName[] = "指定無し";
