/*
 * Solves for the range of steps by integer division instead of testing each one, then clamps it to
 * the row.
 */
#include "graphics/step_span.h"

#include <algorithm>

namespace {

// floor(p / q) and ceil(p / q) for q > 0.
long long FloorDiv(long long p, long long q) { return p >= 0 ? p / q : -((-p + q - 1) / q); }
long long CeilDiv(long long p, long long q) { return -FloorDiv(-p, q); }

}  // namespace

void FixedStepSpan(long long a, long long d, int size, int n, int& lo, int& hi) {
  const long long limit = static_cast<long long>(size) << 16;
  long long first = 0, end = n;
  if (d == 0) {
    if (a < 0 || a >= limit) end = 0;
  } else if (d > 0) {
    first = CeilDiv(-a, d);
    end = CeilDiv(limit - a, d);
  } else {
    // With a = 131072, d = -65536 and size 2, first is 0 + 1 = 1 and end is 2 + 1 = 3.
    first = FloorDiv(a - limit, -d) + 1;
    end = FloorDiv(a, -d) + 1;
  }
  lo = static_cast<int>(std::clamp<long long>(first, 0, n));
  hi = static_cast<int>(std::clamp<long long>(end, 0, n));
}
