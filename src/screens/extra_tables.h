// The three tables of the extras read at start-up: the gallery's entries with their pictures
// and how each is shown, the music room's tracks, and the recollection's scenes with the
// variable that unlocks each.
#pragma once
#include <string>
#include <vector>

class CArchive;
class CKeyValueFile;

struct ExtraPicture {
  char name[32] = {};  // without ".bmp"
  // 0: a cross-fade to the window at (x, y); 1: a cross-fade, then a pan to (x2, y2).
  int mode = 0;
  int x = 0, y = 0, x2 = 0, y2 = 0;
  int time = 1000;  // ms of the cross-fade (mode 0) or of the pan (mode 1)
};

struct ExtraCgEntry {
  static constexpr int kMaxPictures = 10;
  std::vector<ExtraPicture> pictures;
};

struct ExtraTrack {
  char name[32] = {};  // without ".ogg"
};

struct ExtraScene {
  char script[32] = {};    // without ".txt"
  char variable[16] = {};  // unlocked while this variable is 1
};

struct ExtraTables {
  std::vector<ExtraCgEntry> cg;
  std::vector<ExtraTrack> tracks;
  std::vector<ExtraScene> scenes;
};

// The largest entry count taken from a table; a bigger "count" is cut to it.
constexpr int kMaxExtraEntries = 2000;

// "extra_cg.csv", "extra_bgm.csv" and "extra_mem.csv" in that order, from the script archive or
// from "csv/" under looseFolder. 1; 0 after the message box of the first table that cannot be
// had (its name and the reason, caption "ERROR"); failedTable then names that table.
int LoadExtraTables(ExtraTables& out, CArchive* scriptArchive, const std::string& looseFolder,
                    std::string* failedTable = nullptr);

// The entries of one table already parsed. Entries whose key is missing are empty.
void ReadExtraCg(const CKeyValueFile& table, std::vector<ExtraCgEntry>& out);
void ReadExtraTracks(const CKeyValueFile& table, std::vector<ExtraTrack>& out);
void ReadExtraScenes(const CKeyValueFile& table, std::vector<ExtraScene>& out);
