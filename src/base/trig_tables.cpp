/*
 * Computes one full turn of sines and cosines on first use and shares them read-only.
 */
#include "base/trig_tables.h"

#include <cmath>

namespace {

struct Built {
  int16_t sine[1024];
  int16_t cosine[1024];
  TrigTables view;
  Built() {
    for (int j = 0; j < 1024; ++j) {
      double angle = j * 0.006135923151542565;
      // Truncates toward zero: step 640 gives -724.08, stored as -724, not -725.
      sine[j] = static_cast<int16_t>(std::trunc(1024.0 * std::sin(angle)));
      cosine[j] = static_cast<int16_t>(std::trunc(1024.0 * std::cos(angle)));
    }
    // Points into this object, so a copy would still refer to the original's arrays.
    view.sine = sine;
    view.cosine = cosine;
  }
};

}  // namespace

const TrigTables& BuiltInTrigTables() {
  static const Built built;
  return built.view;
}
