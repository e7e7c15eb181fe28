/*
 * Resets a layer set and sorts its drawing order. Sorting moves only the numbers in order; the
 * layers stay where they are, so layer numbers stay valid.
 */
#include "state/layer_set.h"

#include <cstring>
#include <utility>

void LayerSet::Reset() {
  for (int i = 0; i < kLayers; ++i) {
    layers[i] = Layer{};
    parts[i] = LayerPart{};
    order[i] = i;
  }
  currentLayer = 0;
  scrollX = scrollY = 0;
  std::memset(effectName, 0, sizeof effectName);
  effectOn = 0;
  mirror = 0;
}

void SortLayers(LayerSet& set) {
  // Starting from layer order each time keeps ties independent of earlier sorts.
  for (int i = 0; i < LayerSet::kLayers; ++i) set.order[i] = i;
  // Bubble passes from the back towards the front; only strictly lower priorities move back.
  for (int pass = 0; pass < LayerSet::kLayers - 1; ++pass) {
    bool swapped = false;
    // Each pass brings the highest remaining priority to position pass: 1, 3, 2 becomes 3, 1, 2.
    for (int j = LayerSet::kLayers - 1; j > pass; --j) {
      const int before = set.order[j - 1];
      const int after = set.order[j];
      if (set.layers[before].priority < set.layers[after].priority) {
        std::swap(set.order[j - 1], set.order[j]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}
