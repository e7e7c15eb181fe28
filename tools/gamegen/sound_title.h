// The title music: under the logo sequence and the title menu, played once and long enough to
// last until the title plays its sequence again.
#pragma once
#include "audio_writer.h"

Pcm TitleOpening();
