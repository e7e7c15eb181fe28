// LZSS encoder and decoder speed on data like the game's: cp932 script text and 24-bit pictures.
// Bytes processed are bytes of unpacked data; the "ratio" counter is stored size / unpacked size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resources/lzss.h"

namespace {

uint32_t Next(uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

// Story text as the scripts hold it: speaker tags, quoted lines of varied sentences, click
// waits and command tags, CR LF line ends; the literals are compiled as cp932.
std::vector<uint8_t> ScriptText(size_t size) {
  const char* speakers[] = {"【ミラ】", "【ソル】", "【先生】", "【？？？】"};
  const char* subjects[] = {"今日は", "あの丘の上で", "昨日の雨は", "教室の窓から", "駅前の本屋で", "夕焼けが"};
  const char* middles[] = {"少しだけ", "とても", "なんとなく", "ずっと", "もう一度", "静かに"};
  const char* ends[] = {"晴れていた。", "笑っていた気がする。", "見えたんだ。", "待っていてくれた。",
                        "終わってしまった。", "綺麗だね。"};
  const char* commands[] = {"<BG bg%02d,0,0>", "<CH ch%02d,1,400,0>", "<SE se%02d>", "<Mov flag%02d,1>",
                            "<UpDate 3,500>", "<BGM bgm%02d>"};
  std::string out;
  uint32_t s = 12345;
  char tag[64];
  while (out.size() < size) {
    uint32_t kind = Next(s) % 10;
    if (kind < 2) {
      std::snprintf(tag, sizeof tag, commands[Next(s) % 6], static_cast<int>(Next(s) % 40));
      out += tag;
      out += "\r\n";
      continue;
    }
    if (kind < 7) out += speakers[Next(s) % 4];
    out += "「";
    int parts = 1 + static_cast<int>(Next(s) % 3);
    for (int i = 0; i < parts; ++i) {
      out += subjects[Next(s) % 6];
      out += middles[Next(s) % 6];
      out += ends[Next(s) % 6];
    }
    out += "」<KW>\r\n";
  }
  out.resize(size);
  return std::vector<uint8_t>(out.begin(), out.end());
}

// An 800 x 600 24-bit picture body: a vertical gradient sky, flat shapes, soft edges and a
// little noise, as drawn backgrounds and character pictures have.
std::vector<uint8_t> Picture(int width = 800, int height = 600) {
  const int pitch = (width * 3 + 3) & ~3;
  std::vector<uint8_t> out(static_cast<size_t>(pitch) * height, 0);
  uint32_t s = 777;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = out.data() + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      int r = 90 + y / 6, g = 140 + y / 8, b = 230 - y / 10;
      int dx = x - 400, dy = y - 420;
      if (dx * dx + dy * dy < 160 * 160) r = 230, g = 200, b = 150;  // a figure
      if (y > 480) r = 60, g = 120 + (x / 50) % 2 * 8, b = 50;        // ground with stripes
      if (((x / 80) + (y / 60)) % 7 == 0 && y < 300) r += 20, g += 20, b += 20;  // clouds
      // Dithering noise, independent per channel.
      const uint32_t n = Next(s);
      row[x * 3 + 0] = static_cast<uint8_t>(std::min(255, std::max(0, b + static_cast<int>(n % 3) - 1)));
      row[x * 3 + 1] = static_cast<uint8_t>(std::min(255, std::max(0, g + static_cast<int>(n / 3 % 3) - 1)));
      row[x * 3 + 2] = static_cast<uint8_t>(std::min(255, std::max(0, r + static_cast<int>(n / 9 % 3) - 1)));
    }
  }
  return out;
}

// The same picture without noise: the flat colour of drawn masks and user-interface parts.
std::vector<uint8_t> FlatPicture() {
  std::vector<uint8_t> out(800 * 600 * 3);
  for (size_t i = 0; i < out.size(); ++i) {
    size_t px = i / 3, x = px % 800, y = px / 800;
    out[i] = static_cast<uint8_t>((x / 100 + y / 100) % 2 ? 255 : (i % 3) * 60);
  }
  return out;
}

// Real files, when KRV_LZSS_FILES names them (paths separated by ':'), concatenated.
std::vector<uint8_t> NamedFiles() {
  std::vector<uint8_t> out;
  const char* list = std::getenv("KRV_LZSS_FILES");
  if (!list) return out;
  std::string paths = list;
  size_t start = 0;
  while (start <= paths.size()) {
    size_t end = paths.find(':', start);
    if (end == std::string::npos) end = paths.size();
    if (std::FILE* f = std::fopen(paths.substr(start, end - start).c_str(), "rb")) {
      uint8_t buf[65536];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
      std::fclose(f);
    }
    start = end + 1;
  }
  return out;
}

const std::vector<uint8_t>& Data(int which) {
  static const std::vector<uint8_t> text = ScriptText(1 << 20);
  static const std::vector<uint8_t> picture = Picture();
  static const std::vector<uint8_t> flat = FlatPicture();
  static const std::vector<uint8_t> files = NamedFiles();
  switch (which) {
    case 0: return text;
    case 1: return picture;
    case 2: return flat;
    default: return files;
  }
}

const char* DataName(int which) {
  const char* names[] = {"script text", "picture", "flat picture", "KRV_LZSS_FILES"};
  return names[which];
}

void BM_Encode(benchmark::State& state) {
  const std::vector<uint8_t>& data = Data(static_cast<int>(state.range(0)));
  if (data.empty()) {
    state.SkipWithError("KRV_LZSS_FILES is not set or names no readable file");
    return;
  }
  LzssEncodeOptions options;
  options.parse = static_cast<LzssParse>(state.range(1));
  size_t packed = 0;
  for (auto _ : state) {
    std::vector<uint8_t> out = LzssEncode(data.data(), data.size(), options);
    packed = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(data.size());
  const char* parse[] = {", greedy", ", lazy", ", optimal"};
  state.SetLabel(std::string(DataName(static_cast<int>(state.range(0)))) + parse[state.range(1)]);
}
BENCHMARK(BM_Encode)->ArgsProduct({{0, 1, 2, 3}, {2, 1, 0}})->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State& state) {
  const std::vector<uint8_t>& data = Data(static_cast<int>(state.range(0)));
  if (data.empty()) {
    state.SkipWithError("KRV_LZSS_FILES is not set or names no readable file");
    return;
  }
  const std::vector<uint8_t> packed = LzssEncode(data.data(), data.size());
  std::vector<uint8_t> out(data.size());
  for (auto _ : state) {
    size_t n = LzssDecode(packed.data(), packed.size(), out.data(), out.size());
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != data) state.SkipWithError("decoded bytes differ");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.SetLabel(DataName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Decode)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
