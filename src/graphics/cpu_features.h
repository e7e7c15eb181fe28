// Which vectorised blitter paths this process may use. The "MMX" flag selects the vector
// implementations of the alpha blends and cross-fades; it is set from the processor's report
// (always on x86-64) and can be forced either way so that both paths can be compared.
#pragma once

// Runs the processor check (CPUID function 1, EDX bit 23) and stores the result in the flag.
void DetectCpuFeatures();

bool IsMmxEnabled();
// Forces the flag; tests use it to run the scalar and the vector path on the same data.
void SetMmxEnabled(bool enabled);

// Wider vectors and byte shuffles used inside the vector paths when the processor has them
// (same results). Tests switch them off to run the plain SSE2 code on the same data.
bool HasAvx2();
bool HasSsse3();
void SetWideVectorsEnabled(bool enabled);
