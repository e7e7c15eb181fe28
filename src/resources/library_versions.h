// The versions of the media libraries the game runs on, as "name version" texts for --version.
#pragma once
#include <string>
#include <vector>

// FFmpeg's libraries (movies; asked of the movie module, which is loaded for it), FreeType (text),
// and the sound decoders.
std::vector<std::string> MediaLibraryVersions();
