// Chained Ogg Vorbis images (links one after the other, each a stream of its own serial number)
// through COggVorbis: a clean chain plays every link as the library alone plays it; a chain whose
// later link is damaged plays the good links before it, and opening it loses no memory inside the
// library (the sanitizer run's leak check fails these tests otherwise); broken pages end the chain
// where they begin; a damaged chain loops over its good links.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/ogg_links.h"
#include "audio/ogg_vorbis.h"
#include "sound_fixtures.h"

namespace {

using soundtest::Bytes;
using soundtest::OggHeaderDamage;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kLinkFrames = 22050;  // half a second

// A link of its own tone with some noise, serial number 100 + index. The noise makes the sound
// take more than one page: the library skips the sound of a chain's first link when all of it
// lies on one page (it starts playing at the second link).
Bytes Link(int index, OggHeaderDamage damage = OggHeaderDamage::kNone, uint32_t frames = kLinkFrames) {
  std::vector<int16_t> pcm = soundtest::Tone(frames, 2, kRate, 300.0 + 150 * index, 6000);
  uint32_t seed = 7u + static_cast<uint32_t>(index);
  for (int16_t& s : pcm) {
    seed = seed * 1664525u + 1013904223u;
    s = static_cast<int16_t>(s + static_cast<int32_t>(seed >> 20) - 2048);
  }
  return soundtest::OggLink(pcm, 2, kRate, 100 + index, damage);
}

Bytes Join(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The image's pages, each whole, as libogg frames them.
std::vector<Bytes> Pages(const Bytes& image) {
  std::vector<Bytes> pages;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(image.size()));
  std::copy(image.begin(), image.end(), buffer);
  ogg_sync_wrote(&sync, static_cast<long>(image.size()));
  ogg_page page;
  while (ogg_sync_pageout(&sync, &page) == 1) {
    Bytes b(page.header, page.header + page.header_len);
    b.insert(b.end(), page.body, page.body + page.body_len);
    pages.push_back(b);
  }
  ogg_sync_clear(&sync);
  return pages;
}

// Two streams in one link: both beginning-of-stream pages first, then the other pages of the two
// taken in turn.
Bytes Multiplex(const Bytes& first, const Bytes& second) {
  std::vector<Bytes> a = Pages(first), b = Pages(second);
  std::vector<Bytes> order = {a[0], b[0]};
  for (size_t i = 1; i < std::max(a.size(), b.size()); ++i) {
    if (i < a.size()) order.push_back(a[i]);
    if (i < b.size()) order.push_back(b[i]);
  }
  return Join(order);
}

// A page of the stream `serial` whose one packet is `content`.
Bytes PageHolding(const Bytes& content, int serial) {
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);
  ogg_packet packet{};
  packet.packet = const_cast<unsigned char*>(content.data());
  packet.bytes = static_cast<long>(content.size());
  packet.packetno = 3;
  packet.granulepos = -1;
  ogg_stream_packetin(&stream, &packet);
  Bytes out;
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  }
  ogg_stream_clear(&stream);
  return out;
}

// Everything the decoder gives without looping, read as the stream readers read (16 kB at most).
std::vector<int16_t> PlayToEnd(COggVorbis& ogg) {
  std::vector<int16_t> pcm;
  std::vector<uint8_t> chunk(16384);
  for (int guard = 0; guard < 10000; ++guard) {
    size_t produced = 0;
    const int rc = ogg.Read(chunk.data(), chunk.size(), 0, &produced);
    const int16_t* s = reinterpret_cast<const int16_t*>(chunk.data());
    pcm.insert(pcm.end(), s, s + produced / 2);
    if (rc == 99) break;
  }
  return pcm;
}

// Opens the image both ways and checks that it plays exactly `expected` (the library's own
// decode of the part that should play).
void ExpectPlays(const Bytes& image, const std::vector<int16_t>& expected, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_FALSE(expected.empty());
  for (int streamed = 0; streamed < 2; ++streamed) {
    COggVorbis ogg;
    const int rc = streamed ? ogg.OpenStream(image.data(), image.size()) : ogg.OpenStatic(image.data(), image.size());
    ASSERT_EQ(rc, 0) << (streamed ? "streamed" : "static");
    EXPECT_EQ(ogg.PcmBytes(), expected.size() * 2);
    const std::vector<int16_t> played = PlayToEnd(ogg);
    EXPECT_EQ(played.size(), expected.size());
    EXPECT_TRUE(played == expected) << (streamed ? "streamed" : "static") << ": other samples than the library's";
  }
}

TEST(OggChain, ACleanChainPlaysEveryLinkAsTheLibraryAlonePlaysIt) {
  const Bytes notVorbis = Link(9, OggHeaderDamage::kNotVorbis);
  struct Case {
    const char* what;
    Bytes image;
    size_t frames;
  } cases[] = {
      {"two links", Join({Link(0), Link(1)}), 2 * kLinkFrames},
      {"three links of other lengths", Join({Link(0, {}, 30000), Link(1), Link(2, {}, 5000)}), 30000 + kLinkFrames + 5000},
      {"two Vorbis streams in the first link", Join({Multiplex(Link(0), Link(5)), Link(1)}), 2 * kLinkFrames},
      {"a later link with a stream that is no Vorbis beside its Vorbis",
       Join({Link(0), Multiplex(Link(1), notVorbis), Link(2)}), 3 * kLinkFrames},
      {"garbage between the links and after them",
       [] {
         Bytes garbage(3000, 0x5A);
         return Join({Link(0), garbage, Link(1), garbage});
       }(),
       2 * kLinkFrames},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OggPlayableLength(c.image.data(), c.image.size()), c.image.size()) << c.what;
    const std::vector<int16_t> reference = soundtest::DecodeOgg(c.image);
    EXPECT_EQ(reference.size(), c.frames * 2) << c.what;
    ExpectPlays(c.image, reference, c.what);
  }
}

TEST(OggChain, ADamagedLaterLinkLeavesTheGoodLinksBeforeItPlaying) {
  const OggHeaderDamage damages[] = {OggHeaderDamage::kNotVorbis, OggHeaderDamage::kIdentification,
                                     OggHeaderDamage::kComment, OggHeaderDamage::kSetup,
                                     OggHeaderDamage::kOnlyFirstPage};
  for (OggHeaderDamage damage : damages) {
    const Bytes bad = Link(7, damage);
    // The good links before the damaged one, then what follows it.
    struct Layout {
      const char* what;
      std::vector<Bytes> good, after;
    } layouts[] = {
        {"second of two", {Link(0)}, {}},
        {"third of three", {Link(0), Link(1)}, {}},
        {"second of three", {Link(0)}, {Link(2)}},
    };
    for (const Layout& l : layouts) {
      const std::string what = std::string(l.what) + ", damage " + std::to_string(int(damage));
      const Bytes good = Join(l.good);
      std::vector<Bytes> parts = l.good;
      parts.push_back(bad);
      parts.insert(parts.end(), l.after.begin(), l.after.end());
      const Bytes image = Join(parts);
      EXPECT_EQ(OggPlayableLength(image.data(), image.size()), good.size()) << what;
      ExpectPlays(image, soundtest::DecodeOgg(good), what);
    }
  }
}

TEST(OggChain, BrokenPagesEndTheChainWhereTheyBegin) {
  const Bytes first = Link(0), second = Link(1, {}, kRate);
  const std::vector<Bytes> secondPages = Pages(second);
  ASSERT_GE(secondPages.size(), 4u);
  const size_t secondHeaders = secondPages[0].size() + secondPages[1].size();
  // A page of a stream of its own, with no beginning-of-stream page, from a link's middle.
  const Bytes foreign = Pages(Link(8, {}, kRate))[3];

  struct Case {
    const char* what;
    Bytes image;
    Bytes plays;  // the part of the image that should play
  };
  std::vector<Case> cases;
  {
    Bytes image = Join({first, second});
    image.resize(first.size() + secondPages[0].size() + 20);
    cases.push_back({"cut inside the second link's header pages", image, first});
  }
  {
    Bytes image = Join({first, second});
    image[first.size() + 40] ^= 0x10;
    cases.push_back({"a bad checksum on the second link's first page", image, first});
  }
  {
    std::vector<Bytes> pages = {first};
    for (size_t i = 0; i < secondPages.size(); ++i) {
      if (i == 3) pages.push_back(foreign);
      pages.push_back(secondPages[i]);
    }
    const Bytes image = Join(pages);
    Bytes plays = Join({first, secondPages[0], secondPages[1], secondPages[2]});
    cases.push_back({"a page of another stream inside the second link", image, plays});
  }
  {
    const Bytes image = Join({first, foreign, second});
    cases.push_back({"a page of another stream between the links", image, first});
  }
  {
    // The library reads on from the second link's headers for its first position, meets the
    // third link's first page and searches on after it.
    const Bytes headersOnly = Join({secondPages[0], secondPages[1]});
    cases.push_back({"a later link without sound before the next", Join({first, headersOnly, Link(2)}),
                     Join({first, headersOnly})});
  }
  {
    // Between the second link's first two pages, the header of a page (its checksum wrong)
    // claiming 10 kB: the whole image holds them and it is passed over, but once the image ends
    // before the third link, reading waits there for them and never finds the second link's
    // headers.
    Bytes capture = {'O', 'g', 'g', 'S', 0, 0};
    capture.resize(26, 0x11);
    capture.push_back(40);
    capture.resize(capture.size() + 40, 255);
    const Bytes second = Link(1, {}, 11025), third = Link(2, OggHeaderDamage::kSetup);
    const std::vector<Bytes> pages = Pages(second);
    std::vector<Bytes> parts = {first, pages[0], capture};
    parts.insert(parts.end(), pages.begin() + 1, pages.end());
    parts.push_back(third);
    const size_t claimed = capture.size() + 40 * 255, toTheThird = capture.size() + second.size() - pages[0].size();
    ASSERT_TRUE(claimed > toTheThird && claimed < toTheThird + third.size());
    cases.push_back({"a page header between pages claiming more than is left before a damaged link",
                     Join(parts), first});
  }
  {
    // Found where the library's search reads from the middle of a page, not by reading on.
    const Bytes hidden = PageHolding(Pages(Link(7, OggHeaderDamage::kOnlyFirstPage))[0], 100);
    cases.push_back({"a damaged link's first page hidden inside a page of the first link",
                     Join({first, hidden, second}), first});
  }
  {
    // Not cut: the library reads this image as one link and plays what it can of the second.
    Bytes image = Join({first, second});
    image.resize(first.size() + secondHeaders + (second.size() - secondHeaders) / 2);
    cases.push_back({"cut inside the second link's sound", image, image});
  }
  for (const Case& c : cases) {
    ASSERT_LE(c.plays.size(), c.image.size());
    EXPECT_TRUE(std::equal(c.plays.begin(), c.plays.end(), c.image.begin())) << c.what;
    EXPECT_EQ(OggPlayableLength(c.image.data(), c.image.size()), c.plays.size()) << c.what;
    ExpectPlays(c.image, soundtest::DecodeOgg(c.plays), c.what);
  }

  // Nothing but broken pages: refused, by the library or before it.
  for (Bytes image : {Bytes(second.begin(), second.begin() + 30), [&] {
         Bytes b = first;
         for (size_t i = 4; i < b.size(); i += 97) b[i] ^= 0xA5;
         return b;
       }()}) {
    COggVorbis ogg;
    EXPECT_EQ(ogg.OpenStream(image.data(), image.size()), 3);
    EXPECT_EQ(ogg.OpenStatic(image.data(), image.size()), 3);
  }
}

TEST(OggChain, ALoopedDamagedChainStartsAgainAtItsFirstLink) {
  const Bytes good = Join({Link(0, {}, 25000), Link(1, {}, 7000)});
  const Bytes image = Join({good, Link(2, OggHeaderDamage::kSetup), Link(3)});
  const std::vector<int16_t> once = soundtest::DecodeOgg(good);
  ASSERT_EQ(once.size(), 2u * 32000);
  COggVorbis ogg;
  ASSERT_EQ(ogg.OpenStream(image.data(), image.size()), 0);
  // Three and a half times round, in reads that do not divide the length.
  std::vector<int16_t> played;
  std::vector<uint8_t> chunk(6000);
  while (played.size() < once.size() * 7 / 2) {
    ASSERT_EQ(ogg.Read(chunk.data(), chunk.size(), 1), 1);
    const int16_t* s = reinterpret_cast<const int16_t*>(chunk.data());
    played.insert(played.end(), s, s + chunk.size() / 2);
  }
  for (size_t i = 0; i < played.size(); ++i)
    ASSERT_EQ(played[i], once[i % once.size()]) << "sample " << i << ", round " << i / once.size();
}

}  // namespace
