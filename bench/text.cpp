// The cost of drawing a full message page: 192 full-width characters at 21 × 21 into an
// 800 × 200 text layer, with the same per-character calls the page drawing makes, for each
// look and pixel format. Warm: the glyph cache already holds the page's characters. Cold: a
// fresh font object (face lookup, face loading, every glyph rendered) for the first page.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "graphics/pixel_format.h"
#include "graphics/surface.h"
#include "platform/encoding.h"
#include "text/font_draw.h"

namespace {

constexpr char kText[] =
    "春の日差しが差し込む窓辺で、彼女は静かに本を読んでいた。ページをめくる音だけが部屋に響く。"
    "遠くで鳥が鳴き、風が木々を揺らしている。私はその横顔を見つめながら、言葉を探していた。"
    "けれど、何を言えばいいのか分からない。時間だけが過ぎてゆく午後、机の上の紅茶はすっかり冷め"
    "てしまった。窓の外には桜の花びらが舞い、街は柔らかな光に包まれている。明日もきっと晴れるだろう。";

std::vector<std::string> PageCharacters() {
  std::vector<std::string> chars;
  const std::string_view text(kText);
  for (size_t i = 0; i + 1 < text.size() && chars.size() < 192; i += 2) chars.emplace_back(text.substr(i, 2));
  while (chars.size() < 192) chars.push_back("あ");
  return chars;
}

void DrawPageOnce(CFontDraw& font, CDirectDrawSurface& layer, const std::vector<std::string>& chars, int style) {
  layer.FillRect(0, 0, 800, 200, 0, 0, 0);
  layer.alpha.Fill(0);
  font.SetWeight(0);
  for (size_t i = 0; i < chars.size(); ++i) {
    const int col = static_cast<int>(i % 32), row = static_cast<int>(i / 32);
    font.SetStyle(style);
    font.SetColor(255, 255, 255);
    font.SetSize(21, 21);
    font.SetPos(col * 22, 9 + row * 30);
    font.SetFace("ＭＳ ゴシック");
    font.DrawString(&layer, chars[i].c_str());
  }
}

void BM_PageWarm(benchmark::State& state) {
  const int style = static_cast<int>(state.range(0));
  const int format = static_cast<int>(state.range(1));
  CFontDraw font;
  font.Init();
  CDirectDrawSurface layer;
  layer.CreateInFormat(800, 200, CDirectDrawSurface::kCapsSystemMemory, format);
  const auto chars = PageCharacters();
  DrawPageOnce(font, layer, chars, style);  // warms the cache
  for (auto _ : state) {
    DrawPageOnce(font, layer, chars, style);
    benchmark::ClobberMemory();
  }
}

void BM_PageCold(benchmark::State& state) {
  const int style = static_cast<int>(state.range(0));
  const int format = static_cast<int>(state.range(1));
  CDirectDrawSurface layer;
  layer.CreateInFormat(800, 200, CDirectDrawSurface::kCapsSystemMemory, format);
  const auto chars = PageCharacters();
  for (auto _ : state) {
    CFontDraw font;
    font.Init();
    DrawPageOnce(font, layer, chars, style);
    benchmark::ClobberMemory();
  }
}

// A warm font object whose glyph cache is emptied before each page: every glyph rendered again.
void BM_PageCacheCleared(benchmark::State& state) {
  const int style = static_cast<int>(state.range(0));
  const int format = static_cast<int>(state.range(1));
  CFontDraw font;
  font.Init();
  CDirectDrawSurface layer;
  layer.CreateInFormat(800, 200, CDirectDrawSurface::kCapsSystemMemory, format);
  const auto chars = PageCharacters();
  DrawPageOnce(font, layer, chars, style);
  for (auto _ : state) {
    font.Cache().Clear();
    DrawPageOnce(font, layer, chars, style);
    benchmark::ClobberMemory();
  }
}

void AllLooksAndFormats(benchmark::internal::Benchmark* b) {
  for (int style : {0, 2, 3, 4})
    for (int format : {kFormatDib, kFormat555, kFormat565, kFormat888, kFormat8888}) b->Args({style, format});
}

}  // namespace

BENCHMARK(BM_PageWarm)->Apply(AllLooksAndFormats)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_PageCold)->Args({4, kFormat8888})->Args({0, kFormat8888})->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_PageCacheCleared)->Args({4, kFormat8888})->Args({2, kFormat565})->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
