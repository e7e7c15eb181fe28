// The part of a row of equal 16.16 steps that lands inside a source of a given size, found once
// per row so that the pixels of the row need no test (the rotating blits and the turning
// transitions walk their rows this way).
#pragma once

// The steps k in [0, n) for which 0 <= (a + k·d) >> 16 < size, as [lo, hi): one interval, as
// the 16.16 position a moves by the same step d each time.
void FixedStepSpan(long long a, long long d, int size, int n, int& lo, int& hi);
