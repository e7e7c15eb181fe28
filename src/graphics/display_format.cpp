/*
 * Holds the display's format code in one process-wide atomic, 8888 until it is set.
 */
#include "graphics/display_format.h"

#include <atomic>

namespace {
std::atomic<int> g_displayFormat{8888};
}

int GetDisplayFormatCode() { return g_displayFormat.load(std::memory_order_relaxed); }

void SetDisplayFormatCode(int formatCode) { g_displayFormat.store(formatCode); }
