/*
 * Translates the kind names found in scripts to enum values and back by a linear walk over small
 * constant tables. The two finders treat missing names differently: null or empty is kNormal for a
 * transition, but kUnknown for an effect.
 */
#include "effects/transitions/transition_kind.h"

#include <cstddef>

namespace {

// The names are string literals, so the pointer TransitionKindName returns stays valid for the
// whole run.
struct KindName {
  const char* name;
  TransitionKind kind;
};

// In the order the script executor has always tested them.
constexpr KindName kKinds[] = {
    {"Normal", TransitionKind::kNormal},
    {"Cross", TransitionKind::kCross},
    {"Cross2", TransitionKind::kCross2},
    {"Waip", TransitionKind::kWaip},
    {"Circle", TransitionKind::kCircle},
    {"Blind", TransitionKind::kBlind},
    {"Zoom", TransitionKind::kZoom},
    {"ZoomR", TransitionKind::kZoomR},
    {"Raster", TransitionKind::kRaster},
    {"Whirl", TransitionKind::kWhirl},
    {"AlphaC", TransitionKind::kAlphaC},
    {"Water", TransitionKind::kWater},
    {"NoiseC", TransitionKind::kNoiseC},
    {"Scroll", TransitionKind::kScroll},
    {"Scroll2", TransitionKind::kScroll2},
    {"ImageCross", TransitionKind::kImageCross},
    {"ImageBlind", TransitionKind::kImageBlind},
    {"ImageCross2", TransitionKind::kImageCross2},
    {"Pattern", TransitionKind::kPattern},
    {"InstantChange", TransitionKind::kInstantChange},
};

// Touches A to Z alone, whatever the locale; other bytes pass unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The loop stops at the end of the shorter name, and the last test demands that both ended.
// "Cross" against "Cross2" stops with the terminator facing '2', hence false.
bool SameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (Lower(*a) != Lower(*b)) return false;
  return *a == *b;
}

}  // namespace

TransitionKind FindTransitionKind(const char* name) {
  if (!name || !*name) return TransitionKind::kNormal;
  for (const KindName& k : kKinds)
    if (SameName(name, k.name)) return k.kind;
  return TransitionKind::kUnknown;
}

// kNormal is answered before the table is searched, because its row would give "Normal" instead of
// the empty string.
const char* TransitionKindName(TransitionKind kind) {
  if (kind == TransitionKind::kNormal) return "";
  for (const KindName& k : kKinds)
    if (k.kind == kind) return k.name;
  return "?";
}

EffectKind FindEffectKind(const char* name) {
  static const struct {
    const char* name;
    EffectKind kind;
  } kEffects[] = {{"Water", EffectKind::kWater},
                  {"Rotate", EffectKind::kRotate},
                  {"Shake", EffectKind::kShake},
                  {"Blur", EffectKind::kBlur},
                  {"Blur2", EffectKind::kBlur2}};
  if (!name) return EffectKind::kUnknown;
  for (const auto& e : kEffects)
    if (SameName(name, e.name)) return e.kind;
  return EffectKind::kUnknown;
}
