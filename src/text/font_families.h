// The installed font families a player can choose for the story text: every scalable family
// that covers Japanese, as fontconfig knows them, and the family fontconfig settles on for a
// stored face name that is not installed under that name.
#pragma once
#include <string>
#include <vector>

// cp932 family names (each fits the 35-byte face field of the settings), sorted, without
// duplicates and without the vertical-writing families whose names begin with '@'. Families
// whose names cp932 cannot hold are left out.
std::vector<std::string> ListJapaneseFamilies();

// The family (cp932) that a face name resolves to when text is drawn with it: the name itself
// when a Japanese family of that name is installed, else fontconfig's match for it. Empty when
// fontconfig knows no font at all.
std::string MatchJapaneseFamily(const std::string& faceCp932);
