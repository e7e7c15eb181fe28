// How the C library's allocator hands memory back to the system. The game allocates and frees
// picture-sized blocks (sound buffers, decoded files, work copies) all through a run; with the
// allocator's own defaults the size from which a block is mapped rises with every such block
// freed, until they all come from its heap, where freed blocks stay resident.
#pragma once

// Fixes the size from which a block is mapped from the system (and so freed back to it at once)
// and the free space at the heap's top that is returned, instead of letting both grow, and has
// every thread allocate from the one heap. Called once, before anything of the game is
// allocated (and so before any thread is started).
void UseSteadyHeapSettings();
