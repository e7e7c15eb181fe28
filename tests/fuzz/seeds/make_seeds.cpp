// make_seeds GAME_DATA OUT: writes the seed corpus of every fuzz target into OUT/<target>/,
// from the demo game's archives and from small fixtures made here, one file per seed.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "persist/read_flags.h"
#include "persist/saved_game.h"
#include "persist/system_data.h"
#include "resources/archive.h"
#include "resources/archive_writer.h"
#include "resources/data_keys.h"
#include "resources/lzss.h"
#include "resources/movie_encoder.h"
#include "resources/script_files.h"
#include "script/script_engine.h"
#include "script/variable_binding.h"
#include "script/variable_table.h"
#include "sound_fixtures.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Files larger than this are left out: the fuzzer mutates small inputs much faster.
constexpr size_t kMaxSeed = 64 * 1024;

// Set by main before any seed is written; the functions below build their paths from it.
std::string g_out;
// Once false it stays false: a failed seed does not stop the others, but it decides the exit
// status.
bool g_ok = true;

// The result of mkdir is ignored because the folder usually exists from an earlier seed; if it
// could not be made, fopen fails and clears g_ok. Only one level is created, so g_out must exist
// already. A seed of the same name is overwritten.
void Put(const std::string& target, const std::string& name, const Bytes& bytes) {
  std::string folder = g_out + "/" + target;
  mkdir(folder.c_str(), 0755);
  std::string path = folder + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) g_ok = false;
  if (f && std::fclose(f) != 0) g_ok = false;
}

// Leaves out the terminating NUL, so the seed holds just the characters of the literal.
Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// Writes the low byte first and drops everything above 16 bits, which Le32 relies on for its two
// halves.
void Le16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Le32(Bytes& b, uint32_t v) {
  Le16(b, v & 0xFFFF);
  Le16(b, v >> 16);
}

// A BMP file: the headers, a palette of `colours` entries, and the pixel bytes as given.
Bytes Bmp(int w, int h, int bits, int compression, int colours, const Bytes& pixels, uint16_t reserved = 0,
          const std::vector<uint32_t>& masks = {}) {
  Bytes b;
  // The pixels start after the two headers, the masks and the palette: 54 for a plain 24-bit
  // picture, 54 + 12 = 66 with three masks, 54 + 1024 = 1078 with 256 colours.
  const uint32_t offset = 14 + 40 + 4 * static_cast<uint32_t>(masks.size()) + 4 * static_cast<uint32_t>(colours);
  b.push_back('B');
  b.push_back('M');
  Le32(b, offset + static_cast<uint32_t>(pixels.size()));
  Le16(b, reserved);
  Le16(b, 0);
  Le32(b, offset);
  Le32(b, 40);
  Le32(b, static_cast<uint32_t>(w));
  Le32(b, static_cast<uint32_t>(h));
  Le16(b, 1);
  Le16(b, static_cast<uint32_t>(bits));
  Le32(b, static_cast<uint32_t>(compression));
  Le32(b, static_cast<uint32_t>(pixels.size()));
  Le32(b, 2835);
  Le32(b, 2835);
  Le32(b, static_cast<uint32_t>(colours));
  Le32(b, 0);
  for (uint32_t m : masks) Le32(b, m);
  // Entry 1 is stored as 3, 2, 1, 0. The mask keeps the fourth byte zero for high entries: 255 *
  // 0x010203 is 0x10100FD and becomes 0x0100FD.
  for (int i = 0; i < colours; ++i) Le32(b, static_cast<uint32_t>(i * 0x010203) & 0xFFFFFF);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// Rows of `rowBytes` bytes padded to four, filled with a pattern.
Bytes Rows(int rowBytes, int h, int extra = 0) {
  // Rounds up to a multiple of four: 15 bytes give 16, while 20 stay 20. The `extra` bytes follow
  // the last row without padding.
  int stride = (rowBytes + 3) & ~3;
  Bytes p(static_cast<size_t>(stride * h + extra));
  // The factor is odd, so the pattern goes through all 256 byte values before it repeats.
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 37 + 11);
  return p;
}

void BmpSeeds() {
  // Five pixels make a row that needs padding in every uncompressed layout here except 32 bits,
  // and the row sizes passed below are the bits rounded up to bytes: 5 pixels of 4 bits are 20
  // bits, hence Rows(3, h).
  const int w = 5, h = 3;
  Put("bmp", "rgb24.bmp", Bmp(w, h, 24, 0, 0, Rows(3 * w, h)));
  // The rows take 3 * 16 = 48 bytes and one alpha byte per pixel adds 15; the nonzero reserved
  // field is the only header field besides the sizes that differs from rgb24.bmp.
  Put("bmp", "rgb24_alpha.bmp", Bmp(w, h, 24, 0, 0, Rows(3 * w, h, w * h), 1));
  Put("bmp", "rgb32.bmp", Bmp(w, h, 32, 0, 0, Rows(4 * w, h)));
  Put("bmp", "pal1.bmp", Bmp(w, h, 1, 0, 2, Rows(1, h)));
  Put("bmp", "pal2.bmp", Bmp(w, h, 2, 0, 4, Rows(2, h)));
  Put("bmp", "pal4.bmp", Bmp(w, h, 4, 0, 16, Rows(3, h)));
  Put("bmp", "pal8.bmp", Bmp(w, h, 8, 0, 256, Rows(w, h)));
  Put("bmp", "rgb555.bmp", Bmp(w, h, 16, 0, 0, Rows(2 * w, h)));
  Put("bmp", "rgb565.bmp", Bmp(w, h, 16, 3, 0, Rows(2 * w, h), 0, {0xF800, 0x07E0, 0x001F}));
  // Run-length pictures: a run, absolute pixels, a delta, end of line, end of picture.
  Put("bmp", "rle8.bmp", Bmp(w, h, 8, 1, 256, {3, 7, 0, 3, 1, 2, 3, 0, 0, 0, 2, 1, 1, 0, 0, 2, 9, 0, 1}));
  // 3, 0x12 alternates the two halves of the byte and draws 1, 2, 1; 0, 4 takes four pixels from
  // the two bytes after it, an even number that needs no filler byte.
  Put("bmp", "rle4.bmp", Bmp(w, h, 4, 2, 16, {3, 0x12, 0, 4, 0x34, 0x56, 0, 0, 0, 2, 1, 1, 5, 0x77, 0, 1}));
  Bytes topDown = Bmp(w, h, 24, 0, 0, Rows(3 * w, h));
  const uint32_t negative = static_cast<uint32_t>(-h);
  // The height is at byte 22: 14 for the file header, then the header size and the width at four
  // bytes each. A negative height marks the top row as first; -3 is stored as FD FF FF FF.
  std::memcpy(&topDown[22], &negative, 4);
  Put("bmp", "topdown24.bmp", topDown);
  // OS/2: a 12-byte core header and three-byte palette entries.
  Bytes os2 = {'B', 'M'};
  Bytes pixels = Rows(w, h);
  Le32(os2, 14 + 12 + 3 * 256 + static_cast<uint32_t>(pixels.size()));
  Le32(os2, 0);
  // 14 + 12 + 768 = 794, and with three padded rows of 8 bytes the file is 818 bytes long. Both
  // numbers must follow any change to the palette or the size.
  Le32(os2, 14 + 12 + 3 * 256);
  Le32(os2, 12);
  Le16(os2, w);
  Le16(os2, h);
  Le16(os2, 1);
  Le16(os2, 8);
  for (int i = 0; i < 256; ++i) {
    os2.push_back(static_cast<uint8_t>(i));
    os2.push_back(static_cast<uint8_t>(255 - i));
    os2.push_back(static_cast<uint8_t>(i * 3));
  }
  os2.insert(os2.end(), pixels.begin(), pixels.end());
  Put("bmp", "os2_pal8.bmp", os2);
}

void SoundSeeds() {
  using namespace soundtest;
  std::vector<int16_t> tone = Tone(2205, 2, 22050, 440.0, 8000.0);
  Put("sound", "pcm_stereo.wav", Wav(tone, 2, 22050));
  Put("sound", "pcm_mono.wav", Wav(Tone(1000, 1, 11025, 300.0, 5000.0), 1, 11025));
  // The body here and in float.wav is one repeated byte, not an encoded tone.
  Put("sound", "adpcm_tag.wav", WavRaw(2, 1, 8000, 256, 4, Bytes(512, 0x5A)));
  Put("sound", "float.wav", WavRaw(3, 1, 8000, 4, 32, Bytes(400, 0)));
  Put("sound", "tone.ogg", Ogg(Tone(22050, 2, 44100, 440.0, 8000.0), 2, 44100));
  Put("sound", "mono.ogg", Ogg(Tone(11025, 1, 22050, 200.0, 8000.0), 1, 22050));
  // Without the MP3 encoder these seeds are left out and the run still succeeds, so the corpus can
  // differ between machines.
  if (HaveLame()) {
    Bytes mp3 = Mp3(Tone(22050, 2, 44100, 440.0, 8000.0), 2, 44100);
    if (!mp3.empty()) Put("sound", "tone.mp3", mp3);
    Bytes id3 = Text("ID3");
    // These seven bytes complete a ten-byte tag header whose last byte gives a body of 16, so
    // resizing to 26 supplies exactly that body as zeros before the MP3 data.
    id3.insert(id3.end(), {3, 0, 0, 0, 0, 0, 16});
    id3.resize(26, 0);
    id3.insert(id3.end(), mp3.begin(), mp3.end());
    Bytes tag = Text("TAG");
    // The closing tag has a fixed length of 128 bytes, counted with its three letters.
    tag.resize(128, 0);
    id3.insert(id3.end(), tag.begin(), tag.end());
    if (!mp3.empty()) Put("sound", "tagged.mp3", id3);
  }
}

// The entries of one demo archive that are small enough, by name.
std::vector<std::pair<std::string, Bytes>> ArchiveFiles(const std::string& path) {
  std::vector<std::pair<std::string, Bytes>> files;
  CArchive archive;
  // The key is set before Open, which reads the index.
  archive.SetKey(ArchiveIndexKey().c_str());
  if (!archive.Open(path.c_str())) {
    std::fprintf(stderr, "make_seeds: %s cannot be opened\n", path.c_str());
    g_ok = false;
    return files;
  }
  for (size_t i = 0; i < archive.Entries().size(); ++i) {
    const ArchiveEntry& e = archive.Entries()[i];
    // Entries that are too large or cannot be read are passed over without clearing g_ok; only an
    // archive that does not open counts as a failure.
    if (e.unpackedSize > kMaxSeed) continue;
    Bytes bytes(e.unpackedSize);
    if (archive.ReadAt(i, bytes.data(), bytes.size())) files.emplace_back(e.name, std::move(bytes));
  }
  return files;
}

// Lowers the case of the name only, so the suffix must be given in lower case: DATA.TXT matches
// ".txt", but nothing matches ".TXT".
bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

// A save file of the demo story a few steps in, as the game writes it.
void SaveSeeds(CMemoryScriptFiles& scripts) {
  std::string num;
  // A demo without num.csv or main.txt gives no save seed and is not counted as an error.
  if (scripts.ReadFile("num.csv", num) != IScriptFiles::kRead) return;
  VariableTable table;
  table.LoadFromText(num);
  CVariableBinding variables(table);
  ScriptEngine engine;
  // The engine gets its files and variables before the script is loaded and run; all of them are
  // locals that live until SaveGame has returned.
  engine.SetScriptFiles(&scripts);
  engine.SetVariables(&variables);
  if (!engine.LoadScript("main.txt")) return;
  for (int i = 0; i < 3; ++i) engine.RunScript();
  std::string folder = g_out + "/save_file";
  // SaveGame writes the path itself instead of going through Put, so the folder has to be made
  // here.
  mkdir(folder.c_str(), 0755);
  static SaveHeaderBlock header;
  if (!SaveGame(folder + "/File1.sav", header, engine.state, variables, SaveFileKey())) g_ok = false;
}

// The demo's opening when it is small enough, and two tiny movies, with and without sound.
void MovieSeeds(const std::string& data) {
  std::FILE* f = std::fopen((data + "/Movie/opening.mpg").c_str(), "rb");
  if (f) {
    Bytes movie(kMaxSeed * 4);
    size_t n = std::fread(movie.data(), 1, movie.size(), f);
    std::fclose(f);
    // A buffer that is not full means the whole file was read. A full one may hold only the
    // beginning, so such a movie is left out rather than cut short; a missing movie is no error.
    if (n < movie.size()) Put("movie", "opening.mpg", Bytes(movie.begin(), movie.begin() + static_cast<long>(n)));
  }
  for (bool withSound : {false, true}) {
    std::string folder = g_out + "/movie";
    mkdir(folder.c_str(), 0755);
    std::string path = folder + (withSound ? "/tiny_sound.mpg" : "/tiny.mpg");
    CMovieEncoder encoder;
    std::string error;
    const int w = 32, h = 16;
    if (!encoder.Open(path, w, h, 25, withSound, error)) {
      std::fprintf(stderr, "make_seeds: %s\n", error.c_str());
      g_ok = false;
      continue;
    }
    Bytes picture(static_cast<size_t>(w) * h * 3);
    // Two values per sample pair, which is why AddSound is told 1764 and not 3528.
    std::vector<int16_t> sound(2 * 1764);
    for (int i = 0; i < 4; ++i) {
      // The term with i shifts the pattern by 40 from one picture to the next, so the four
      // pictures differ.
      for (size_t k = 0; k < picture.size(); ++k) picture[k] = static_cast<uint8_t>(k * 7 + i * 40);
      for (size_t k = 0; k < sound.size(); ++k) sound[k] = static_cast<int16_t>((k * 97 + i) % 4000);
      if (withSound && i < 2) encoder.AddSound(sound.data(), sound.size() / 2);
      encoder.AddPicture(picture.data(), w * 3);
    }
    if (!encoder.Finish(error)) {
      std::fprintf(stderr, "make_seeds: %s\n", error.c_str());
      g_ok = false;
    }
  }
}

void DemoSeeds(const std::string& data) {
  auto scripts = ArchiveFiles(data + "/Script.arc");
  CMemoryScriptFiles memory;
  std::vector<std::string> names;
  std::vector<Bytes> contents;
  for (auto& [name, bytes] : scripts) {
    memory.Add(name, std::string(bytes.begin(), bytes.end()));
    names.push_back(name);
    contents.push_back(bytes);
    if (EndsWith(name, ".txt")) {
      Put("script", name, bytes);
      // The same script feeds two targets: one takes it alone, the other plays it as the story's
      // first script.
      Put("game_run", name, bytes);
    } else if (name == "InstantChange.csv" || name.rfind("extra_", 0) == 0) {
      // This test has to come before the general .csv one, which would otherwise send these
      // key-value files to row_tables.
      Put("key_value", name, bytes);
    } else if (EndsWith(name, ".csv")) {
      Put("row_tables", name, bytes);
    }
    Bytes lzss(2);
    // The size in front of the stream has only two bytes, so the part is cut to 60000, below their
    // limit of 65535. The low byte comes first, as fuzz_lzss reads it: 1000 is stored as E8 03.
    Bytes part(bytes.begin(), bytes.begin() + static_cast<long>(std::min<size_t>(bytes.size(), 60000)));
    lzss[0] = static_cast<uint8_t>(part.size());
    lzss[1] = static_cast<uint8_t>(part.size() >> 8);
    Bytes packed = LzssEncode(part.data(), part.size());
    lzss.insert(lzss.end(), packed.begin(), packed.end());
    Put("lzss", name, lzss);
  }
  // Small archives of the demo's tables and scripts: plain, compressed, with and without key.
  for (int variant = 0; variant < 4; ++variant) {
    ArchiveWriteOptions options;
    // Bit 0 of the variant chooses compression and bit 1 the key: 0 is plain, 1 compressed, 2
    // keyed, 3 both.
    options.compress = variant & 1;
    options.key = variant & 2 ? ArchiveIndexKey() : std::string();
    std::vector<std::string> few(names.begin(), names.begin() + static_cast<long>(std::min<size_t>(names.size(), 4)));
    // Counted from few.size() so that names and contents stay paired, also when the demo has fewer
    // than four scripts.
    std::vector<Bytes> fewContents(contents.begin(), contents.begin() + static_cast<long>(few.size()));
    Bytes image;
    std::string error;
    if (BuildArchiveImage(few, fewContents, options, image, error))
      Put("archive", "demo" + std::to_string(variant) + ".arc", image);
  }
  for (const char* arc : {"Pict.arc", "Se.arc", "Voice.arc", "Bgm.arc"}) {
    for (auto& [name, bytes] : ArchiveFiles(data + "/" + arc)) {
      // Everything that is not a .bmp goes to the sound target, whichever archive it came from.
      // Entries of the same name in two archives share one file, and the later one remains.
      if (EndsWith(name, ".bmp")) Put("bmp", name, bytes);
      else Put("sound", name, bytes);
    }
  }
  CReadFlags flags;
  // Needs the scratch folder that main makes beforehand, and the scripts added to memory in the
  // loop above.
  if (flags.BuildReadFlags(g_out + "/scratch", memory)) Put("read_flags", "demo_kidoku.dat", flags.FileImage());
  static SystemData system;
  SetDefaults(system, false, &memory);
  Bytes image(SystemData::kSize);
  system.Serialize(image.data());
  Put("system_data", "defaults.dat", image);
  // A file cut off after 300 bytes; kSize must not fall below that, or the range runs past the
  // image.
  Put("system_data", "short.dat", Bytes(image.begin(), image.begin() + 300));
  SaveSeeds(memory);
  MovieSeeds(data);
  // The built-in decoder's target starts from the same movies.
  if (symlink("movie", (g_out + "/mpeg").c_str()) != 0 && errno != EEXIST) g_ok = false;
}

void FixtureSeeds() {
  Put("key_value", "setting.ini", Text("ムービーの読み飛ばし=OFF\r\n"));
  // Mixes the cases a line parser has to tell apart: a comment, spaces around the sign, a second
  // =, an empty key, and lines ended by CR, by LF and by both.
  Put("key_value", "mixed.csv", Text("// comment\r\na = b c\r\nkey=v=w\r\n=empty key\rlf\nonly=1\r\n"));
  Put("row_tables", "num.csv", Text("name,initial,min,max\r\nG_x,1,0,5\r\ny,-3,-10,10\r\n\r\nz,9\r\n"));
  Put("script", "tags.txt",
      Text("[start]\r\n<Mov a,3><If (a>=3),next>text<KW>\r\n/* c */// d\r\n[next]\r\n【名前】\r\n<Jump other.txt,sub><Rnd b,1,4>#\r\n"));
  // The first two bytes declare the unpacked size, here 5 for the five letters after the flag
  // byte. The next seed declares 12 from a stream of only four bytes, so most of its output has to
  // come from the reference.
  Put("lzss", "literals", {5, 0, 0xFF, 'a', 'b', 'c', 'd', 'e'});
  Put("lzss", "reference", {12, 0, 0x01, 'x', 0xEE, 0xF8});
  Put("archive", "empty.arc", Bytes(8, 0));
  CReadFlags tiny;
  CMemoryScriptFiles one;
  one.Add("a.txt", "<KW>");
  if (tiny.BuildReadFlags(g_out + "/scratch", one)) Put("read_flags", "tiny_kidoku.dat", tiny.FileImage());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_seeds GAME_DATA OUT\n");
    return 2;
  }
  g_out = argv[2];
  // Makes the last folder of the path only, so its parent must exist; a folder that is already
  // there is kept with its files.
  mkdir(g_out.c_str(), 0755);
  mkdir((g_out + "/scratch").c_str(), 0755);
  BmpSeeds();
  SoundSeeds();
  DemoSeeds(argv[1]);
  FixtureSeeds();
  // Removed only after DemoSeeds and FixtureSeeds, which both build read flags in it, so that no
  // working files stay among the seeds.
  std::filesystem::remove_all(g_out + "/scratch");
  if (!g_ok) std::fprintf(stderr, "make_seeds: some seeds could not be written\n");
  return g_ok ? 0 : 1;
}
