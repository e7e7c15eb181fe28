#include "audio/ogg_links.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace {

// How far the library's header reader looks for the next page: a page that begins this many
// bytes or more after the end of the page before it is not found there.
constexpr size_t kHeaderReach = 65536;
// The longest page: its header with 255 lacing values and 255 segments of 255 bytes.
constexpr size_t kLongestPage = 27 + 255 + 255 * 255;
// Bytes handed to the page framer at a time.
constexpr size_t kFeed = 16384;
// Walks of ever shorter images before an image counts as one that cannot be given at all.
constexpr int kMaxWalks = 16;
// Where the library looks for the image's last page: in this many bytes before the end (and as
// many more before those while it finds none).
constexpr size_t kEndChunk = 65536;

struct PageSpan {
  size_t offset;      // where the page starts in the image
  size_t headerSize;  // its header with the lacing values
  size_t size;        // header and body
  size_t gap;         // bytes skipped before it since the end of the page before (or the start)
  int64_t granule;    // -1 when no packet ends on the page
  int serial;
  bool bos;
};

// The page at span, as libogg describes it, over the image's own bytes (libogg framed and checked
// them; reading a page never writes to it).
ogg_page PageAt(const uint8_t* image, const PageSpan& span) {
  ogg_page page;
  page.header = const_cast<unsigned char*>(image + span.offset);
  page.header_len = static_cast<long>(span.headerSize);
  page.body = const_cast<unsigned char*>(image + span.offset + span.headerSize);
  page.body_len = static_cast<long>(span.size - span.headerSize);
  return page;
}

// The pages libogg frames in the image from a place on, in order (captures whose checksum fails
// are skipped, as the library skips them).
class PageFramer {
 public:
  PageFramer(const uint8_t* image, size_t length, size_t from)
      : image_(image), length_(length), fed_(from), position_(from), previousEnd_(from) {
    ogg_sync_init(&sync_);
  }
  ~PageFramer() { ogg_sync_clear(&sync_); }
  PageFramer(const PageFramer&) = delete;
  PageFramer& operator=(const PageFramer&) = delete;

  // The next page; false at the end of the image, or when the framer could not get its memory.
  bool Next(PageSpan* span) {
    for (;;) {
      ogg_page page;
      const long result = ogg_sync_pageseek(&sync_, &page);
      if (result > 0) {
        const size_t size = static_cast<size_t>(result);
        *span = PageSpan{position_, static_cast<size_t>(page.header_len), size, position_ - previousEnd_,
                         ogg_page_granulepos(&page), ogg_page_serialno(&page), ogg_page_bos(&page) != 0};
        position_ += size;
        previousEnd_ = position_;
        return true;
      }
      if (result < 0) {
        position_ += static_cast<size_t>(-result);
        continue;
      }
      if (fed_ >= length_) return false;
      const size_t n = std::min(kFeed, length_ - fed_);
      char* buffer = ogg_sync_buffer(&sync_, static_cast<long>(n));
      if (!buffer) {
        failed_ = true;
        return false;
      }
      std::memcpy(buffer, image_ + fed_, n);
      ogg_sync_wrote(&sync_, static_cast<long>(n));
      fed_ += n;
    }
  }
  bool Failed() const { return failed_; }
  // Once Next() found the end: where the bytes left begin that the framer could not make a page
  // of, as the image ends inside what they claim to be (the length when there are none).
  size_t Unframed() const { return position_; }
  // The end of the last page found (where the framer started when it found none).
  size_t EndOfPages() const { return previousEnd_; }

 private:
  ogg_sync_state sync_;
  const uint8_t* image_;
  size_t length_, fed_, position_, previousEnd_;
  bool failed_ = false;
};

// Whether a whole page with a good checksum begins at offset: the framer, started there.
bool PageBeginsAt(const uint8_t* image, size_t length, size_t offset) {
  const size_t n = std::min(kLongestPage, length - offset);
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  bool found = false;
  if (char* buffer = ogg_sync_buffer(&sync, static_cast<long>(n))) {
    std::memcpy(buffer, image + offset, n);
    ogg_sync_wrote(&sync, static_cast<long>(n));
    ogg_page page;
    found = ogg_sync_pageseek(&sync, &page) > 0;
  }
  ogg_sync_clear(&sync);
  return found;
}

// Whether a good page begins anywhere from offset on.
bool PageFrom(const uint8_t* image, size_t length, size_t offset) {
  if (offset >= length) return false;
  PageFramer framer(image, length, offset);
  PageSpan span;
  return framer.Next(&span);
}

// Whether another good page begins inside this one. Reading on from the page's start hides it,
// but the library's search also reads from places in the middle of pages and would find it there.
bool HidesAPage(const uint8_t* image, size_t length, const PageSpan& span) {
  size_t from = span.offset + 1;
  const size_t last = span.offset + span.size - 1;  // the last place such a page may begin
  while (from <= last && length - from >= 4) {
    const void* hit = memmem(image + from, std::min(length, last + 4) - from, "OggS", 4);
    if (!hit) return false;
    const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(hit) - image);
    if (PageBeginsAt(image, length, at)) return true;
    from = at + 1;
  }
  return false;
}

// One link's streams and the headers of its Vorbis stream, read page by page as the library
// reads them when it opens the link: its beginning-of-stream pages, the first of them whose first
// packet is a Vorbis identification header giving the stream, then the comment and setup headers
// from that stream's later pages, pages of other streams passed over (but not a second
// beginning-of-stream page of another stream).
class LinkHeaders {
 public:
  enum State { kReading, kGood, kBad };

  LinkHeaders() {
    vorbis_info_init(&info_);
    vorbis_comment_init(&comment_);
    ogg_stream_init(&stream_, 0);
  }
  ~LinkHeaders() {
    ogg_stream_clear(&stream_);
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
  }
  LinkHeaders(const LinkHeaders&) = delete;
  LinkHeaders& operator=(const LinkHeaders&) = delete;

  // The link's next page; reach is false when the library's header reader would not find it
  // (too far after the page before).
  State Feed(const uint8_t* image, const PageSpan& span, bool reach) {
    if (state_ != kReading) return state_;
    if (!reach) return state_ = kBad;
    ogg_page page = PageAt(image, span);
    if (inStartPages_ && started_) {
      if (haveVorbis_ && span.serial == stream_.serialno) {
        ogg_stream_pagein(&stream_, &page);
        inStartPages_ = false;
        return ReadHeaders();
      }
      if (!span.bos) {
        // The first page after the start pages: not one of the Vorbis stream, so not read.
        if (!haveVorbis_) return state_ = kBad;
        inStartPages_ = false;
        return ReadHeaders();
      }
    }
    if (inStartPages_) {
      started_ = true;
      if (!span.bos || Has(span.serial)) return state_ = kBad;
      serials_.push_back(span.serial);
      if (!haveVorbis_) {
        ogg_stream_reset_serialno(&stream_, span.serial);
        ogg_stream_pagein(&stream_, &page);
        ogg_packet packet;
        if (ogg_stream_packetout(&stream_, &packet) > 0 && vorbis_synthesis_idheader(&packet)) {
          haveVorbis_ = true;
          if (vorbis_synthesis_headerin(&info_, &comment_, &packet) != 0) return state_ = kBad;
        }
      }
      return state_;
    }
    if (span.serial == stream_.serialno) {
      ogg_stream_pagein(&stream_, &page);
      return ReadHeaders();
    }
    if (span.bos) {
      if (passedAStart_) return state_ = kBad;
      passedAStart_ = true;
    }
    return state_;
  }

  State Current() const { return state_; }
  // The link's beginning-of-stream pages are all read: Serials() is complete.
  bool HasAllStreams() const { return !inStartPages_; }
  // No more pages come: headers not complete by now count as damaged.
  State End() { return state_ == kReading ? state_ = kBad : state_; }

  // Whether the serial number is one of the link's streams.
  bool Has(int serial) const { return std::find(serials_.begin(), serials_.end(), serial) != serials_.end(); }
  const std::vector<int>& Serials() const { return serials_; }
  // The link's Vorbis stream, once its headers are read.
  int VorbisSerial() const { return stream_.serialno; }

 private:
  State ReadHeaders() {
    while (headers_ < 2) {
      ogg_packet packet;
      const int result = ogg_stream_packetout(&stream_, &packet);
      if (result == 0) return state_;
      if (result < 0 || vorbis_synthesis_headerin(&info_, &comment_, &packet) != 0) return state_ = kBad;
      ++headers_;
    }
    return state_ = kGood;
  }

  vorbis_info info_;
  vorbis_comment comment_;
  ogg_stream_state stream_;
  std::vector<int> serials_;
  State state_ = kReading;
  bool started_ = false;
  bool inStartPages_ = true;
  bool haveVorbis_ = false;
  bool passedAStart_ = false;
  int headers_ = 0;  // after the identification header
};

// The end of the page before this one: the image given to the library ends there, without the
// bytes that no page holds.
size_t EndBefore(const PageSpan& page) { return page.offset - page.gap; }

bool Contains(const std::vector<int>& serials, int serial) {
  return std::find(serials.begin(), serials.end(), serial) != serials.end();
}

// The serial number of the last page the library finds when it looks back from the end: the
// last that the framer finds started in the last chunk, or in the last two, and so on.
bool LastPageSerial(const uint8_t* image, size_t length, int* serial) {
  for (size_t begin = length;;) {
    begin = begin > kEndChunk ? begin - kEndChunk : 0;
    PageFramer framer(image, length, begin);
    PageSpan span;
    bool found = false;
    while (framer.Next(&span)) {
      *serial = span.serial;
      found = true;
    }
    if (framer.Failed()) return false;
    if (found) return true;
    if (begin == 0) return false;
  }
}

// The first link's headers read from the image's pages, from its start; with streamsOnly, only
// as far as the link's beginning-of-stream pages go (kGood once they are read and one of them is
// a Vorbis stream's). The first page has to begin near the image's start.
template <typename NextPage>
LinkHeaders::State ReadFirstLink(const uint8_t* image, LinkHeaders* link, bool streamsOnly, NextPage next) {
  PageSpan span;
  for (bool first = true; next(&span); first = false) {
    if (link->Feed(image, span, (first ? span.offset : span.gap) < kHeaderReach) != LinkHeaders::kReading) break;
    if (streamsOnly && link->HasAllStreams()) return LinkHeaders::kGood;
  }
  return link->End();
}

size_t Walk(const uint8_t* image, size_t length) {
  // The first link is the library's to accept or refuse (a refusal loses nothing). Its streams
  // tell whether the library searches for more links at all: it does when the last page it
  // finds belongs to none of them. Most images are one link and end here.
  {
    LinkHeaders first;
    PageFramer framer(image, length, 0);
    int lastSerial = 0;
    if (ReadFirstLink(image, &first, true, [&](PageSpan* span) { return framer.Next(span); }) != LinkHeaders::kGood ||
        !LastPageSerial(image, length, &lastSerial) || first.Has(lastSerial))
      return length;
  }

  // Pages that reading on from the start does not find are found by the search where it reads
  // from a place in the middle of pages: one hidden inside another, or one inside the claimed
  // extent of a capture that runs past the image's end (reading on waits at that capture for
  // bytes that never come). The image ends before what hides them.
  std::vector<PageSpan> pages;
  size_t limit = length;
  {
    PageFramer framer(image, length, 0);
    PageSpan span;
    while (framer.Next(&span)) pages.push_back(span);
    if (framer.Failed()) return length;
    if (framer.Unframed() < length && PageFrom(image, length, framer.Unframed() + 1)) limit = framer.EndOfPages();
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    if (HidesAPage(image, length, pages[i])) {
      limit = EndBefore(pages[i]);
      pages.resize(i);
      break;
    }
  }
  LinkHeaders first;
  size_t i = 0;
  if (ReadFirstLink(image, &first, false, [&](PageSpan* span) {
        if (i >= pages.size()) return false;
        *span = pages[i++];
        return true;
      }) != LinkHeaders::kGood ||
      first.Has(pages.back().serial))
    return limit;

  // The library searches this image for more links. It meets a link at the first page of a stream
  // that is not one of the link before's, which has to be a beginning-of-stream page, and
  // bisects by serial numbers from the end of each link's headers on: what follows the first
  // link's headers must be a chain, every link's headers readable, every link's streams new to
  // the image, and no page of another stream inside a link after its headers. Pages of other
  // streams among a link's own headers are passed over by the header reader; in a later link
  // they lie where the search for the link before looks, and the link is left out. After a
  // later link's headers the library reads on to the first page of its Vorbis stream that gives
  // a position, or to a beginning-of-stream page, and searches on from there: a beginning of
  // stream met first is lost to the search, and the image ends before it.
  std::vector<int> earlier = first.Serials();
  std::optional<LinkHeaders> link;
  const LinkHeaders* streams = &first;  // those of the link the pages belong to
  size_t linkStart = 0;                 // where the image ends without the link
  bool beforeItsSound = false;          // the link's headers are read, no position yet
  for (; i < pages.size(); ++i) {
    const PageSpan& page = pages[i];
    if (link && link->Current() == LinkHeaders::kReading) {
      if (page.bos && Contains(earlier, page.serial)) return linkStart;
      const LinkHeaders::State state = link->Feed(image, page, page.gap < kHeaderReach);
      if (state == LinkHeaders::kBad || !link->Has(page.serial)) return linkStart;
      beforeItsSound = state == LinkHeaders::kGood;
      continue;
    }
    if (beforeItsSound) {
      if (page.bos) return EndBefore(page);
      beforeItsSound = page.serial != link->VorbisSerial() || page.granule == -1;
    }
    if (streams->Has(page.serial)) continue;
    if (!page.bos) return EndBefore(page);
    if (link) earlier.insert(earlier.end(), link->Serials().begin(), link->Serials().end());
    link.emplace();
    streams = &*link;
    linkStart = EndBefore(page);
    if (Contains(earlier, page.serial) || link->Feed(image, page, true) == LinkHeaders::kBad) return linkStart;
  }
  if (link && link->End() != LinkHeaders::kGood) return linkStart;
  return limit;
}

}  // namespace

size_t OggPlayableLength(const uint8_t* image, size_t length) {
  if (!image || length == 0) return length;
  try {
    // Ending the image early can change what reading it finds before the new end (a capture
    // in the bytes between pages that claims more than is left now waits for them): the walk
    // is repeated on the shorter image until it keeps all of it.
    size_t playable = length;
    for (int tries = 0; tries < kMaxWalks; ++tries) {
      const size_t shorter = Walk(image, playable);
      if (shorter == playable) return playable;
      playable = shorter;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return length;
  }
}
