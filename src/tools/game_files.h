// The files of a game as the lint sees them, without running it: either the five archives of a
// game folder (Script.arc, Pict.arc, Bgm.arc, Se.arc, Voice.arc) or a folder of loose files with
// the sub-folders script/ (scripts and tables), pict/, bgm/, se/ and voice/. Movies are the
// files of Movie/ (or movie/) in either layout. Texts are handed out in cp932, the code page the engine
// reads; loose UTF-8 texts are converted and every line that has no cp932 form is noted.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CArchive;

enum class GameFileKind { kScript, kPicture, kBgm, kSe, kVoice, kMovie };

struct TextProblem {
  std::string file;
  int line = 0;
  std::string message;  // UTF-8
};

class CGameFiles {
 public:
  CGameFiles();
  ~CGameFiles();
  CGameFiles(const CGameFiles&) = delete;
  CGameFiles& operator=(const CGameFiles&) = delete;

  // False with a reason (UTF-8) when dir is neither layout or an archive cannot be opened.
  bool Open(const std::string& dir, const std::string& archiveKey, std::string& error);
  bool IsLoose() const { return loose_; }

  // Whether a file of that kind exists (names compared without regard to ASCII case).
  bool Has(GameFileKind kind, const std::string& name) const;
  // The names of the files of a kind, as stored.
  std::vector<std::string> Names(GameFileKind kind) const;
  // Whole contents; false when missing or unreadable.
  bool Read(GameFileKind kind, const std::string& name, std::vector<uint8_t>& out) const;
  // A script or table as cp932; false when missing. Problems of the conversion are added.
  bool ReadText(const std::string& name, std::string& cp932, std::vector<TextProblem>& problems) const;
  // Where a kind lives, for messages ("Pict.arc", "pict/").
  std::string PlaceOf(GameFileKind kind) const;

 private:
  struct Entry {
    std::string name;  // as stored
    std::string path;  // loose files and movies: the file on disk
  };
  bool loose_ = false;
  std::string dir_;
  std::string key_;
  std::map<GameFileKind, std::map<std::string, Entry>> files_;  // lowered name -> entry
  std::map<GameFileKind, std::unique_ptr<CArchive>> archives_;
};
