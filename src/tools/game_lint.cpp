/*
 * Checks a game's data without running it and collects the findings as a list of problems.
 * LintGame makes a Linter for one run: it loads the tables, tokenizes the scripts, and then checks
 * the extras, the script statements and the pictures against what was loaded. The Need... helpers
 * each test one reference and report it if it does not resolve, so the checks go on after a
 * finding. Script and table names are cp932 inside and become UTF-8 when a problem is recorded.
 */
#include "tools/game_lint.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "effects/transitions/transition_kind.h"
#include "persist/system_data.h"
#include "platform/encoding.h"
#include "resources/csv_table.h"
#include "resources/dib.h"
#include "resources/key_value_file.h"
#include "script/parsed_command.h"
#include "script/script_commands.h"
#include "script/script_engine.h"
#include "script/script_program.h"
#include "script/variable_table.h"
#include "state/message_window_group.h"
#include "text/icon_table.h"
#include "text/name_plates.h"

namespace {

// Used for the keys of scripts_ and for keywords such as "off" and "del", so both match without
// regard to ASCII case.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Turns cp932 into UTF-8 for messages. Text that is already UTF-8 must not go through it again.
std::string U(const std::string& cp932) { return Cp932ToUtf8(cp932); }

// Accepts an optional sign and then at least one digit: "-3" and "+12" pass, while "", "-" and
// "1.5" do not. The size of the number is not checked.
bool IsNumber(const std::string& s) {
  size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// A "<" inside a tag (outside parentheses): the tag before it lost its ">".
bool TagRunsIntoAnother(const std::string& tag) {
  // Starts at 1 to pass the tag's own "<" and moves by whole cp932 characters. "<A<B>" gives true,
  // while "<A(x<3)>" gives false because a comparison may stand inside parentheses.
  bool inside = false;
  for (size_t i = 1; i < tag.size(); i += IsCp932LeadByte(static_cast<unsigned char>(tag[i])) ? 2 : 1) {
    if (tag[i] == '(') inside = true;
    else if (tag[i] == ')') inside = false;
    else if (tag[i] == '<' && !inside) return true;
  }
  return false;
}

// The fewest arguments each command needs to do anything (the vocabulary's argument lists).
int MinimumArguments(ScriptCommandId id) {
  using Id = ScriptCommandId;
  // CheckTag stops when a tag has fewer arguments than this, so its cases may read that many
  // without asking. A command left out here counts as needing none; one that gains a required
  // argument has to move to another group.
  switch (id) {
    case Id::kBgSet: case Id::kBgSetRate: case Id::kChrSetPry: case Id::kChrDel: case Id::kUpDate:
    case Id::kEffect: case Id::kSatouEffect: case Id::kReversal: case Id::kWeatherMask: case Id::kRain:
    case Id::kSnow: case Id::kLeaf: case Id::kRainPow: case Id::kSnowPow: case Id::kSnowSpeed:
    case Id::kLeafPow: case Id::kInc: case Id::kDec: case Id::kJump: case Id::kJumpR: case Id::kSltDel:
    case Id::kSltMaskDel: case Id::kSltMaskSet: case Id::kWinFrame: case Id::kWinCurrent:
    case Id::kWinNumber: case Id::kWinDisplay: case Id::kWinImage: case Id::kSceneSet: case Id::kSndStop:
    case Id::kMoviePlay: case Id::kSystemIcon: case Id::kWaitIcon: case Id::kSysLock: case Id::kSyncEnd:
      return 1;
    case Id::kBgSetXY: case Id::kChrSet: case Id::kChrSetParts: case Id::kMov: case Id::kAdd:
    case Id::kSub: case Id::kMul: case Id::kDiv: case Id::kMod: case Id::kRnd: case Id::kIf:
    case Id::kSltAdd: case Id::kWinPos: case Id::kWinFontSize: case Id::kWinRubi: case Id::kSndLoad:
    case Id::kSndPlay:
      return 2;
    case Id::kBgSetColor: case Id::kChrSetXY: case Id::kCameraPosition: case Id::kCameraDirection:
    case Id::kWindDirection: case Id::kWinFontColor: case Id::kWinSetPry:
      return 3;
    case Id::kBgSetARGB: case Id::kChrSetARGB: case Id::kSltMaskAdd:
      return 5;
    default:
      return 0;
  }
}

// The labels are copied into a set so that NeedLabel can look them up by exact name, also from
// other scripts.
struct Script {
  std::string name;  // as stored
  ScriptProgram program;
  std::set<std::string> labels;
};

// Holds the state of one run. The files are kept by reference and must outlive it, and Run moves
// the problem list out at the end, so an object serves for a single run.
class Linter {
 public:
  explicit Linter(const CGameFiles& files) : files_(files) {}

  std::vector<LintProblem> Run() {
    // The order matters. Script checks look up variables, icons and speakers, so the tables come
    // first, and a jump may lead to a later file, so the scripts are all tokenized before one is
    // checked.
    LoadTables();
    for (const std::string& name : files_.Names(GameFileKind::kScript)) {
      const std::string lowered = Lower(name);
      // The folder of scripts also holds tables, which are skipped here. The size test keeps
      // size() - 4 from wrapping around and leaves out a file named just ".txt".
      if (lowered.size() <= 4 || lowered.compare(lowered.size() - 4, 4, ".txt") != 0) continue;
      std::string text;
      if (!files_.ReadText(name, text, problems_)) {
        Problem(name, 0, "the script cannot be read");
        continue;
      }
      Script& s = scripts_[lowered];
      s.name = name;
      if (!s.program.Tokenize(text)) Problem(name, 0, "the script is empty");
      // Zero means that nothing was dropped; otherwise the value is the line to report. The part
      // before it is still checked.
      if (s.program.DroppedFromLine())
        Problem(name, s.program.DroppedFromLine(), "a tag or label is not closed: the rest of the script is dropped");
      for (const ScriptLabel& l : s.program.Labels()) s.labels.insert(l.name);
    }
    if (!scripts_.count("main.txt")) Problem("main.txt", 0, "there is no main.txt: the story starts there");
    CheckExtras();
    for (auto& [lowered, s] : scripts_) CheckScript(s);
    // Has to follow the script checks, which set pictureChoices_.
    CheckSystemPictures();
    CheckPictures();
    // A member is not moved on return by itself, so without std::move the list would be copied.
    return std::move(problems_);
  }

 private:
  // Expects the file name in cp932 and the message in UTF-8. Callers pass names inside the message
  // through U themselves.
  void Problem(const std::string& file, int line, const std::string& message) {
    problems_.push_back({U(file), line, message});
  }

  // A table's text as cp932, or nothing (with a problem when it is required).
  bool Table(const char* name, std::string& text, const char* whenMissing) {
    if (files_.ReadText(name, text, problems_)) return true;
    if (whenMissing) Problem(name, 0, std::string("the table is missing: ") + whenMissing);
    return false;
  }

  // Line numbers of the rows SplitTableLines keeps, in order.
  static std::vector<std::pair<int, std::string_view>> NumberedLines(std::string_view text) {
    std::vector<std::pair<int, std::string_view>> out;
    for (std::string_view line : SplitTableLines(text)) {
      const size_t offset = static_cast<size_t>(line.data() - text.data());
      out.emplace_back(1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(offset), '\n')), line);
    }
    return out;
  }

  void NeedPicture(const std::string& file, int line, const std::string& name) {
    if (name.empty()) return Problem(file, line, "a picture name is missing");
    // A long name is reported and still looked up, so one reference can give two problems.
    if (name.size() > 31) Problem(file, line, "the picture name " + U(name) + " is longer than 31 bytes");
    if (!files_.Has(GameFileKind::kPicture, name))
      Problem(file, line, "the picture " + U(name) + " is not in " + files_.PlaceOf(GameFileKind::kPicture));
  }

  void LoadTables() {
    // One buffer serves the tables in turn. The next Table call overwrites it, so views into it
    // must not be kept beyond their own block.
    std::string text;
    if (Table("num.csv", text, "the game stops at start-up without its variables")) {
      variables_.LoadFromText(text);
      const auto lines = NumberedLines(text);
      // Begins at 1 because row 0 is not treated as a variable. iconlist.csv and name.csv are
      // checked the same way, while name_plate.csv and highlight.csv are checked from their first
      // row.
      for (size_t i = 1; i < lines.size(); ++i) {
        const auto fields = SplitTableFields(lines[i].second);
        // Row 1 is the first variable, so with 2000 slots row 2000 still fits and row 2001 is
        // reported. The tests are chained, and a row gives at most one problem.
        if (i > static_cast<size_t>(VariableTable::kSlots))
          Problem("num.csv", lines[i].first, "row dropped: the table holds at most 2000 variables");
        else if (fields.size() < 4 || fields[0].empty())
          Problem("num.csv", lines[i].first, "expected name,initial,minimum,maximum");
        else if (fields[0].size() >= VariableSlot::kNameSize)
          Problem("num.csv", lines[i].first, "the variable name is longer than 19 bytes and is cut");
      }
    }
    if (Table("iconlist.csv", text, "the game stops at start-up without it")) {
      icons_.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size());
      const auto lines = NumberedLines(text);
      for (size_t i = 1; i < lines.size(); ++i) {
        const auto fields = SplitTableFields(lines[i].second);
        if (fields.size() < 3 || fields[1].empty()) Problem("iconlist.csv", lines[i].first, "expected number,name,picture");
        else NeedPicture("iconlist.csv", lines[i].first, std::string(fields[2]));
      }
    }
    if (Table("name.csv", text, "no speaker gets a colour")) {
      // Created just when name.csv was read; a null pointer later means that no speaker can be
      // found.
      system_ = std::make_unique<SystemData>();
      LoadSpeakerTable(*system_, text);
      const auto lines = NumberedLines(text);
      // The name must be followed by a comma, and that comma opens a fifth field: "255,0,0,A," has
      // five fields and "255,0,0,A" has four.
      for (size_t i = 1; i < lines.size(); ++i)
        if (SplitTableFields(lines[i].second).size() < 5)
          Problem("name.csv", lines[i].first, "expected r,g,b,name, (the name ends at a comma)");
    }
    if (Table("name_plate.csv", text, "the game shows an error at start-up")) {
      plates_.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size());
      for (const auto& [line, row] : NumberedLines(text))
        if (SplitTableFields(row).size() < 3) Problem("name_plate.csv", line, "expected name,x,y");
    }
    if (Table("highlight.csv", text, "the game shows an error at start-up"))
      for (const auto& [line, row] : NumberedLines(text)) {
        // The shortest complete row, "a,b", has three bytes, so anything shorter is passed over
        // without a message.
        if (row.size() < 3) continue;
        const auto fields = SplitTableFields(row);
        // Just the second field, the mask, is looked up as a picture; the first is left unchecked.
        if (fields.size() < 2) Problem("highlight.csv", line, "expected picture,mask");
        else NeedPicture("highlight.csv", line, std::string(fields[1]));
      }
    if (Table("InstantChange.csv", text, "the game stops at start-up without it")) {
      CKeyValueFile table;
      table.Parse(text.data(), text.size());
      // Kept for the transitions in the scripts, which name their sequences long after this
      // function is done.
      instantChange_ = std::move(table);
    }
  }

  void NeedSequence(const std::string& file, int line, const std::string& sequence) {
    // A sequence is stored as one key for its number of frames and one key per frame, counted from
    // 0. For a sequence "a" with the count 3 the frames are a_0, a_1 and a_2.
    const std::string count = instantChange_.Get(sequence + "_枚数");
    if (count.empty() || !HasLeadingInt(count) || ReadLeadingInt(count) <= 0)
      return Problem(file, line, "the picture sequence " + U(sequence) + " is not in InstantChange.csv");
    const int n = ReadLeadingInt(count);
    // The limit of 1000 keeps a mistyped count from producing an endless list of missing frames.
    for (int i = 0; i < n && i < 1000; ++i) {
      const std::string entry = instantChange_.Get(sequence + "_" + std::to_string(i));
      // A gap is reported and the remaining frames are still checked. The line is 0 because the
      // lookup by key gives no line number.
      if (entry.empty()) {
        Problem("InstantChange.csv", 0, "the frame " + U(sequence) + "_" + std::to_string(i) + " is missing");
        continue;
      }
      NeedPicture("InstantChange.csv", 0, std::string(SplitTableFields(entry)[0]));  // entry outlives the view
    }
  }

  // The extras' tables: every game has them (with count=0 when it has no extras), and every
  // picture, piece of music and scene they name exists.
  void CheckExtras() {
    // Returns false for a missing table, which Table has already reported, and the block for that
    // table is then skipped.
    auto read = [&](const char* name, CKeyValueFile& table) {
      std::string text;
      if (!Table(name, text, "the game stops at start-up without it")) return false;
      table.Parse(text.data(), text.size());
      return true;
    };
    // Limits the number of rows to the range 0 to 1000: -5 becomes 0 and 5000 becomes 1000.
    auto count = [](const CKeyValueFile& table) { return std::min(1000, std::max(0, ReadLeadingInt(table.Get("count")))); };
    CKeyValueFile cg, bgm, mem;
    if (read("extra_cg.csv", cg))
      for (int i = 0; i < count(cg); ++i) {
        // The row is a named variable because the fields are views into it; taken from a temporary
        // string they would point to freed memory inside the loop.
        const std::string row = cg.Get("cg" + std::to_string(i));
        // The table names pictures without their extension. A row "a,,b" asks for a.bmp and b.bmp,
        // and the empty field is skipped.
        for (std::string_view picture : SplitTableFields(row))
          if (!picture.empty()) NeedPicture("extra_cg.csv", 0, std::string(picture) + ".bmp");
      }
    if (read("extra_bgm.csv", bgm))
      for (int i = 0; i < count(bgm); ++i) {
        const std::string row = bgm.Get("bgm" + std::to_string(i));
        // An empty first field gives the name ".ogg", which is looked up and reported like other
        // missing music.
        const std::string music = std::string(SplitTableFields(row)[0]) + ".ogg";
        if (!files_.Has(GameFileKind::kBgm, music))
          Problem("extra_bgm.csv", 0, "the music " + U(music) + " is not in " + files_.PlaceOf(GameFileKind::kBgm));
      }
    if (read("extra_mem.csv", mem))
      for (int i = 0; i < count(mem); ++i) {
        const std::string row = mem.Get("mem" + std::to_string(i));
        const auto fields = SplitTableFields(row);
        const std::string key = "mem" + std::to_string(i);
        // Both fields are read below, so a shorter row is reported and left.
        if (fields.size() < 2) {
          Problem("extra_mem.csv", 0, key + ": expected script,variable");
          continue;
        }
        // The table leaves out ".txt", but the keys of scripts_ include it. This lookup is why the
        // scripts are loaded before the extras are checked.
        if (!scripts_.count(Lower(std::string(fields[0]) + ".txt")))
          Problem("extra_mem.csv", 0, key + ": the scene script " + U(std::string(fields[0])) + ".txt is missing");
        if (variables_.FindSlot(std::string(fields[1]).c_str()) < 0)
          Problem("extra_mem.csv", 0, key + ": the variable " + U(std::string(fields[1])) + " is not declared in num.csv");
      }
  }

  void NeedLabel(const Script& s, int line, const std::string& label, const std::string& file) {
    // An empty file name means the script that holds the jump. Otherwise the name must come with
    // its extension, as the keys of scripts_ do. File names ignore ASCII case, but labels have to
    // match exactly.
    const std::string target = file.empty() ? Lower(s.name) : Lower(file);
    auto it = scripts_.find(target);
    if (it == scripts_.end()) Problem(s.name, line, "the jump goes to the missing script file " + U(file));
    else if (!it->second.labels.count(label))
      Problem(s.name, line, "the label " + U(label) + " is not found in " + U(it->second.name));
  }

  void NeedVariable(const Script& s, int line, const std::string& v) {
    if (variables_.FindSlot(v.c_str()) < 0) Problem(s.name, line, "the variable " + U(v) + " is not declared in num.csv");
  }

  void NeedValue(const Script& s, int line, const std::string& v) {
    // An operand is either a literal number or a declared variable, so whatever IsNumber refuses
    // is looked up as a name.
    if (!IsNumber(v)) NeedVariable(s, line, v);
  }

  void NeedSound(const Script& s, int line, const std::string& channel, const std::string& file) {
    const int ch = ScriptChannelIndex(channel.c_str());
    // The channel is checked before the file, which lets kSndStop pass an empty file name and have
    // just its channel tested.
    if (ch < 0) return Problem(s.name, line, "no such sound channel: " + U(channel));
    // An empty name and "buf" do not stand for a file to look up.
    if (file.empty() || Lower(file) == "buf") return;
    // The channel number decides where the file must be: 0 and 1 in the music, 2 to 4 in the sound
    // effects, and 5 upwards in the voices.
    const GameFileKind kind = ch < 2 ? GameFileKind::kBgm : ch < 5 ? GameFileKind::kSe : GameFileKind::kVoice;
    if (file.size() > 31) Problem(s.name, line, "the sound name " + U(file) + " is longer than 31 bytes");
    if (!files_.Has(kind, file)) Problem(s.name, line, "the sound " + U(file) + " is not in " + files_.PlaceOf(kind));
  }

  // Characters of a text statement (icons count as one), with its icon references checked.
  void CheckText(const Script& s, int line, const std::string& text, size_t& cells) {
    // Adds to the caller's count instead of starting anew, because a page can be made up of
    // several statements. A two-byte character, an icon and a letter add 3.
    for (size_t i = 0; i < text.size();) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == '{') {
        const size_t close = text.find('}', i + 1);
        // Without a closing brace the "{" is counted below as an ordinary character.
        if (close != std::string::npos) {
          if (icons_.Find(text.data() + i + 1, close - i - 1) < 0)
            Problem(s.name, line, "the icon " + U(text.substr(i + 1, close - i - 1)) + " is not in iconlist.csv");
          // An unknown icon still takes its cell, so a wrong name does not change the page count.
          ++cells;
          i = close + 1;
          continue;
        }
      }
      // A lead byte at the very end has no second byte, so it is passed as one byte and i stays
      // within the text.
      i += IsCp932LeadByte(c) && i + 1 < text.size() ? 2 : 1;
      ++cells;
    }
  }

  void CheckScript(const Script& s) {
    // The count follows the statements in file order and not the jumps, and it starts at 0 for
    // each script.
    size_t cells = 0;
    for (const ScriptStatement& st : s.program.Statements()) {
      const std::string& text = st.text;
      if (text.empty() || text[0] == '#') continue;
      // The opening mark takes two bytes, and both have to match. A speaker line adds no cells to
      // the page.
      if (text.size() >= 2 && text[0] == kSpeakerOpen[0] && text[1] == kSpeakerOpen[1]) {
        ParsedCommand c;
        ParseSpeaker(text, c);
        const std::string who = c.Arg(0);
        // Without name.csv there is no table to search, and each speaker line is reported.
        if (!system_ || system_->FindSpeaker(who.c_str()) < 0)
          Problem(s.name, st.line, "the speaker " + U(who) + " is not in name.csv");
        int x = 0, y = 0;
        // Colour and plate come from different tables, so one speaker can be reported twice on the
        // same line.
        if (!plates_.FindNamePlate(who.c_str(), x, y)) Problem(s.name, st.line, "the speaker " + U(who) + " is not in name_plate.csv");
        continue;
      }
      if (text[0] != '<') CheckText(s, st.line, text, cells);
      else CheckTag(s, st, cells);
      if (cells > static_cast<size_t>(MessagePage::kMaxCells)) {
        Problem(s.name, st.line, "the page overflows its window (more than 192 characters): clear it sooner");
        // Starting over gives one problem per overflow; otherwise the statements after it would be
        // reported as well until the page is cleared.
        cells = 0;
      }
    }
  }

  void CheckTag(const Script& s, const ScriptStatement& st, size_t& cells) {
    const int line = st.line;
    ParsedCommand c;
    // After a failed parse the command is not usable, so nothing more is checked on this tag.
    if (ParseTag(st.text, c) == kResultError) return Problem(s.name, line, "a tag without its closing >");
    // Does not return: the command was parsed, and its name and arguments may show more.
    if (TagRunsIntoAnother(st.text))
      Problem(s.name, line, "a > is missing: the tag runs on into the next one");
    const ScriptCommandInfo* info = FindScriptCommand(c.name);
    if (!info) return Problem(s.name, line, "unknown command " + U(c.name));
    using Id = ScriptCommandId;
    const Id id = info->id;
    // Copies the argument into a string, so that it can be compared, lowered and joined by value.
    auto arg = [&](int i) { return std::string(c.Arg(i)); };
    const int needed = MinimumArguments(id);
    if (c.argumentCount < needed) {
      Problem(s.name, line, U(info->name) + " needs " + std::to_string(needed) + " argument" + (needed > 1 ? "s" : "") +
                                ", it has " + std::to_string(c.argumentCount));
      return;
    }
    switch (id) {
      // Both commands begin a new page for the count.
      case Id::kWinClear: case Id::kSltRun: cells = 0; break;
      case Id::kCR: ++cells; break;
      // The value is not known without running the game, so a fixed 13 cells are added whatever
      // the number is.
      case Id::kWinNumber: cells += 13; NeedValue(s, line, arg(0)); break;
      case Id::kWinRubi:
        // The base text takes up cells like normal text, while the ruby above it is checked for
        // its length alone.
        CheckText(s, line, arg(0), cells);
        if (arg(1).size() > 15) Problem(s.name, line, "the ruby is longer than 15 bytes and is cut");
        break;
      case Id::kBgSet: case Id::kWinImage: NeedPicture(s.name, line, arg(0)); break;
      case Id::kSltMaskSet:
        NeedPicture(s.name, line, arg(0));
        // Remembered for CheckSystemPictures, which asks for the hover picture if some script uses
        // picture choices.
        pictureChoices_ = true;
        break;
      case Id::kChrSet: NeedPicture(s.name, line, arg(1)); break;
      case Id::kChrSetParts:
        // With "del" there is no picture to look for.
        if (Lower(arg(1)) != "del") NeedPicture(s.name, line, arg(1));
        break;
      case Id::kWeatherMask:
        if (Lower(arg(0)) != "off") NeedPicture(s.name, line, arg(0));
        break;
      case Id::kSnow:
        // When switched on without a name, the command is checked against yuki.bmp. With another
        // first argument no picture is looked up.
        if (Lower(arg(0)) == "on") NeedPicture(s.name, line, arg(1).empty() ? "yuki.bmp" : arg(1));
        break;
      case Id::kSatouEffect:
        if (Lower(arg(0)) == "on") NeedPicture(s.name, line, arg(1));
        break;
      case Id::kUpDate: CheckTransition(s, line, c); break;
      case Id::kEffect:
        if (FindEffectKind(c.Arg(0)) == EffectKind::kUnknown) Problem(s.name, line, "unknown effect kind " + U(arg(0)));
        break;
      case Id::kSndPlay: case Id::kSndLoad: NeedSound(s, line, arg(0), arg(1)); break;
      case Id::kSndStop: NeedSound(s, line, arg(0), ""); break;
      case Id::kMoviePlay:
        if (!files_.Has(GameFileKind::kMovie, arg(0))) Problem(s.name, line, "the movie " + U(arg(0)) + " is not in Movie/");
        break;
      case Id::kJump: case Id::kJumpR: NeedLabel(s, line, arg(0), arg(1)); break;
      case Id::kIf:
        // The empty file name limits the target to labels of the same script.
        NeedLabel(s, line, arg(0), "");
        // The conditions stand at the odd positions 1, 3, 5 and so on; the arguments between them
        // are not checked.
        for (int i = 1; i < c.argumentCount; i += 2) {
          const std::string condition = arg(i);
          const size_t op = condition.find_first_of("=!<>");
          // An operator at position 0 has no left side and is reported in the same way as a
          // missing one.
          if (op == std::string::npos || op == 0) {
            Problem(s.name, line, "the condition " + U(condition) + " has no operator");
            continue;
          }
          // For "a>=10" the operator starts at 1, so the left side is "a". The right side begins
          // at the first character after the operator signs, position 3, and is "10".
          NeedValue(s, line, condition.substr(0, op));
          const size_t right = condition.find_first_not_of("=!<>", op);
          if (right != std::string::npos) NeedValue(s, line, condition.substr(right));
        }
        break;
      case Id::kSltAdd:
        // With three arguments they are number, label and text. With two, the second is taken as
        // the text, and the missing label is reported.
        if (c.argumentCount >= 3) NeedLabel(s, line, arg(1), "");
        else Problem(s.name, line, "choice " + arg(0) + " has no label");
        CheckText(s, line, arg(c.argumentCount >= 3 ? 2 : 1), cells);
        break;
      case Id::kSltMaskAdd: NeedLabel(s, line, arg(1), ""); break;
      case Id::kMov: case Id::kAdd: case Id::kSub: case Id::kMul: case Id::kDiv: case Id::kMod:
      case Id::kInc: case Id::kDec: case Id::kRnd:
        // The first argument receives the result and must be a variable; a number is not accepted
        // there. Further arguments may be either, and with a single argument the loop does
        // nothing.
        NeedVariable(s, line, arg(0));
        for (int i = 1; i < c.argumentCount; ++i) NeedValue(s, line, arg(i));
        break;
      case Id::kSyncEnd: NeedVariable(s, line, arg(0)); break;
      default: break;
    }
  }

  void CheckTransition(const Script& s, int line, const ParsedCommand& c) {
    // The kind decides which argument holds a name: the third for the pattern and image kinds, the
    // second for kAlphaC and kInstantChange. MinimumArguments asks for one argument alone, so an
    // empty picture name is left to NeedPicture to report.
    const TransitionKind kind = FindTransitionKind(c.Arg(0));
    switch (kind) {
      case TransitionKind::kUnknown: Problem(s.name, line, "unknown transition kind " + U(c.Arg(0))); break;
      case TransitionKind::kPattern: case TransitionKind::kImageCross: case TransitionKind::kImageBlind:
      case TransitionKind::kImageCross2:
        NeedPicture(s.name, line, c.Arg(2));
        break;
      case TransitionKind::kAlphaC: NeedPicture(s.name, line, c.Arg(1)); break;
      case TransitionKind::kInstantChange: NeedSequence(s.name, line, c.Arg(1)); break;
      default: break;
    }
  }

  // The pictures the engine itself draws with.
  void CheckSystemPictures() {
    // These problems concern the place of the pictures and not a script, so they are added
    // directly with that place as the file.
    const GameFileKind pict = GameFileKind::kPicture;
    const std::string place = files_.PlaceOf(pict);
    if (!files_.Has(pict, "WIN_PARTS.BMP"))
      problems_.push_back({place, 0, "WIN_PARTS.BMP is missing: the message window is drawn without its frame and buttons"});
    // The picture is needed just when name_plate.csv has given at least one plate.
    if (plates_.Count() > 0 && !files_.Has(pict, "NAMECHIP.BMP"))
      problems_.push_back({place, 0, "NAMECHIP.BMP is missing: name_plate.csv has plates but there is nothing to draw them from"});
    if (pictureChoices_ && !files_.Has(pict, "hit.BMP"))
      problems_.push_back({place, 0, "hit.BMP is missing: picture choices show no hover picture"});
  }

  // Every picture of the game decodes; a 32-bit picture whose alpha is 0 everywhere shows as
  // nothing (some editors write such files).
  void CheckPictures() {
    for (const std::string& name : files_.Names(GameFileKind::kPicture)) {
      const std::string lowered = Lower(name);
      if (lowered.size() <= 4 || lowered.compare(lowered.size() - 4, 4, ".bmp") != 0) continue;
      // Reads as "pict/a.bmp" for loose files and "Pict.arc:a.bmp" for an archive. It is UTF-8
      // already, so the problems below do not go through Problem, which would convert it again.
      const std::string place = files_.PlaceOf(GameFileKind::kPicture) + (files_.IsLoose() ? "" : ":") + U(name);
      std::vector<uint8_t> bytes;
      CDIB picture;
      // The order of the two tests matters: the bytes are parsed after a successful read.
      if (!files_.Read(GameFileKind::kPicture, name, bytes) || picture.Parse(bytes.data(), bytes.size()) != CDIB::kOk) {
        problems_.push_back({place, 0, "the picture cannot be decoded"});
        continue;
      }
      // Bytes 28 and 29 of a BMP file hold the bits per pixel, low byte first, so 32 is stored as
      // 32 and 0. The size test comes before them to stay inside the buffer.
      const bool thirtyTwoBits = bytes.size() >= 30 && bytes[28] == 32 && bytes[29] == 0;
      if (thirtyTwoBits && picture.hasAlpha && picture.alpha.pixels) {
        // The width is widened before the multiplication, so a large picture does not overflow
        // int.
        const size_t n = static_cast<size_t>(picture.alpha.width) * picture.alpha.height;
        // all_of is true for an empty range, so n > 0 keeps a plane without pixels from being
        // reported.
        if (n > 0 && std::all_of(picture.alpha.pixels, picture.alpha.pixels + n, [](uint8_t a) { return a == 0; }))
          problems_.push_back({place, 0, "a 32-bit picture whose alpha is 0 everywhere: it shows as nothing"});
      }
    }
  }

  const CGameFiles& files_;
  std::vector<LintProblem> problems_;
  VariableTable variables_;
  CIconTable icons_;
  CNamePlateTable plates_;
  std::unique_ptr<SystemData> system_;
  // Stays empty when the table is missing, and a sequence named by a script is then reported as
  // not found.
  CKeyValueFile instantChange_;
  std::map<std::string, Script> scripts_;  // lowered name -> script
  bool pictureChoices_ = false;
};

}  // namespace

std::vector<LintProblem> LintGame(const CGameFiles& files) { return Linter(files).Run(); }

std::string FormatLintProblem(const LintProblem& p) {
  std::string text = p.file;
  if (p.line > 0) text += ":" + std::to_string(p.line);
  return text + ": " + p.message;
}
