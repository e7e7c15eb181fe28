#include "text/font_families.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "platform/encoding.h"

namespace {

constexpr size_t kFaceFieldBytes = 35;

// The family name a player knows a font by: the first one the font gives (fontconfig lists
// the English name first where a font carries several).
std::string FirstFamily(FcPattern* font) {
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch || !family) return {};
  return reinterpret_cast<const char*>(family);
}

// The cp932 form of a UTF-8 family name, or empty when cp932 cannot hold it whole.
std::string StorableName(const std::string& utf8) {
  if (utf8.empty() || utf8[0] == '@') return {};
  std::string cp932 = Utf8ToCp932(utf8);
  if (cp932.size() >= kFaceFieldBytes || Cp932ToUtf8(cp932) != utf8) return {};
  return cp932;
}

}  // namespace

std::vector<std::string> ListJapaneseFamilies() {
  std::vector<std::string> names;
  if (!FcInit()) return names;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return names;
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
  FcFontSet* set = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      std::string name = StorableName(FirstFamily(set->fonts[i]));
      if (!name.empty()) names.push_back(std::move(name));
    }
    FcFontSetDestroy(set);
  }
  if (objects) FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::string MatchJapaneseFamily(const std::string& faceCp932) {
  const std::vector<std::string> installed = ListJapaneseFamilies();
  if (std::find(installed.begin(), installed.end(), faceCp932) != installed.end()) return faceCp932;
  if (!FcInit()) return {};
  // Built field by field, never parsed, so that a name holding ':' or '-' asks for nothing else.
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return {};
  const std::string utf8 = Cp932ToUtf8(faceCp932);
  if (!utf8.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  std::string family;
  if (found) {
    family = StorableName(FirstFamily(found));
    FcPatternDestroy(found);
  }
  FcPatternDestroy(pattern);
  return family;
}
