// How much of a chained Ogg Vorbis image libvorbisfile may be given. Opening a seekable image,
// the library searches it for its links (bisecting by serial number, then reading each later
// link's headers); when that search fails on a later link (damaged headers, no Vorbis stream, a
// page of a foreign stream inside a later link) it returns an error and loses the blocks it had
// allocated for the links it had read, tens of kilobytes per open. The walk frames the pages
// itself, follows the links in the order the search meets them, reads every link's headers with
// libvorbis by the library's own rules, and ends the image before the first place the search
// would fail on, so that the good links before it still play. Images the library reads as one
// link (their last page belongs to the first link's streams) are left whole: it does not search
// them.
#pragma once
#include <cstddef>
#include <cstdint>

// The number of leading bytes of the image the library may be given: the whole length when
// nothing has to be left out, 0 when not even the first link can be given.
size_t OggPlayableLength(const uint8_t* image, size_t length);
