// The names of the UpDate kinds and their lookup. Names are compared over the whole name and
// without regard to ASCII case, so "cross" is Cross and "Cross2" is never Cross.
#pragma once

enum class TransitionKind {
  kNormal,  // "Normal" or an empty kind: no transition
  kCross,
  kCross2,
  kWaip,
  kCircle,
  kBlind,
  kZoom,
  kZoomR,
  kRaster,
  kWhirl,
  kAlphaC,
  kWater,
  kNoiseC,
  kScroll,
  kScroll2,
  kImageCross,
  kImageBlind,
  kImageCross2,
  kPattern,
  kInstantChange,
  kUnknown,  // any other name: no transition
};

// The kind a name selects (null counts as empty).
TransitionKind FindTransitionKind(const char* name);
// The name of a kind as scripts write it ("" for kNormal, "?" for kUnknown).
const char* TransitionKindName(TransitionKind kind);

// The kinds of the Effect command (same comparison rules).
enum class EffectKind { kWater, kRotate, kShake, kBlur, kBlur2, kUnknown };
EffectKind FindEffectKind(const char* name);
