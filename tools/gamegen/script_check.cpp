/*
 * Cross-checks the generated scripts, tables and asset folders, and prints each mismatch to stderr
 * as file, line and message. The checker first lists the folders, then turns the tables into sets
 * of known names, then tokenizes the scripts, and only then walks their statements and looks up
 * what they refer to. That order matters, because a statement can name a table entry or a label in
 * another script. Findings are counted rather than stopping the run, and the result is true only
 * when the count is zero.
 */
#include "script_check.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/paths.h"
#include "script/script_program.h"
#include "utf8.h"

namespace {

// Changes only ASCII letters. Every byte of a Japanese character in UTF-8 is above that range, so
// such names pass through intact. File names go through here both when listed and when looked up,
// which makes those lookups ignore case.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// A folder that cannot be opened gives an empty set, so each later lookup in it is reported as a
// missing file. Skipping names that start with a dot also drops the "." and ".." entries.
std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.insert(Lower(e->d_name));
    closedir(d);
  }
  return names;
}

// The name limits count cp932 bytes, not UTF-8 bytes: a full-width kana takes two bytes in cp932
// but three in UTF-8.
size_t Cp932Length(const std::string& utf8) { return Utf8ToCp932(utf8).size(); }

// Accepts an optional sign followed by at least one digit, so "-12" passes while "-" and "1.5" do
// not. NeedValue treats whatever fails here as a variable name.
bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

struct Statement {
  std::string text;  // UTF-8
  int line;
};

// The name is the lower-case file name, the same string that keys the checker's script map.
struct Script {
  std::string name;
  std::vector<Statement> statements;
  std::set<std::string> labels;
};

// Cuts a script into statements and labels with the engine's own tokenizer, on the cp932 text
// the engine will read, so that the checks see exactly the statements the game runs.
Script Tokenize(const std::string& name, const std::string& utf8) {
  Script s;
  s.name = name;
  ScriptProgram program;
  program.Tokenize(Utf8ToCp932(utf8));
  for (const ScriptStatement& st : program.Statements()) {
    std::string text = Cp932ToUtf8(st.text);
    // Tags may run over several lines; the checks read them as one line.
    if (!text.empty() && text[0] == '<') text.erase(std::remove_if(text.begin(), text.end(), [](char c) {
                                                      return c == '\r' || c == '\n';
                                                    }), text.end());
    s.statements.push_back({text, st.line});
  }
  // Labels are converted back to UTF-8 just as the statements are, so that a label in a jump tag
  // can be compared with them directly.
  for (const ScriptLabel& l : program.Labels()) s.labels.insert(Cp932ToUtf8(l.name));
  return s;
}

struct Tag {
  std::string name;
  std::vector<std::string> args;
};

// Expects the whole tag with its angle brackets, since the first and last characters are dropped
// unseen. For "<jump end, main.txt>" the name is "jump" and the text left to split is
// "end,main.txt".
Tag ParseTag(const std::string& text) {
  Tag tag;
  std::string body = text.substr(1, text.size() - 2);
  size_t sp = body.find(' ');
  tag.name = body.substr(0, sp);
  if (sp == std::string::npos) return tag;
  std::string rest;
  // Dropping spaces and parentheses turns a condition such as "(a >= 3)" into "a>=3", the compact
  // form that the check of "if" cuts at its operator.
  for (char c : body.substr(sp + 1))
    if (c != ' ' && c != '(' && c != ')') rest.push_back(c);
  tag.args = SplitFields(rest);
  return tag;
}

// Entries must be lower case, because CheckTag lowers the tag's name before looking it up. A
// closing tag with its slash needs an entry of its own.
const std::set<std::string> kCommands = {
    "bgset", "bgsetcolor", "bgsetxy", "bgsetrate", "bgsetargb", "chrset", "chrsetxy", "chrsetargb", "chrsetparts",
    "chrsetpry", "chrdel", "chrmove", "update", "effect", "satoueffect", "reversal", "weathermask", "rain", "snow",
    "leaf", "rainpow", "snowpow", "snowspeed", "leafpow", "cameraposition", "cameradirection", "winddirection",
    "worldsize", "blur", "blur2", "mov", "add", "sub", "mul", "div", "mod", "inc", "dec", "rnd", "if", "jump",
    "jumpr", "return", "jumpclear", "sltadd", "sltdel", "sltrun", "sltmaskadd", "sltmaskdel", "sltmaskset",
    "sltmaskrun", "winframe", "winclear", "winpos", "winfontcolor", "/winfontcolor", "winfontsize", "wincurrent",
    "winnumber", "winrubi", "winsetpry", "windisplay", "winimage", "cr", "kw", "tw", "sceneset", "sndload",
    "sndplay", "sndstop", "movieplay", "cursorset", "systemicon", "titlereturn", "waiticon", "syslock", "syncstart",
    "syncend", "date", "datewin", "playstart", "playend", "rendertarget", "renderinit", "rendercopy", "renderflip",
    "renderupdate", "renderset", "objsetbg", "objset", "objsetpos", "objsetargb", "objdel", "objcopy", "objmove",
    "objpry", "objsetcol", "face"};
const std::set<std::string> kKinds = {"normal", "cross", "cross2", "waip", "blind", "circle", "zoom", "zoomr",
                                      "raster", "whirl", "alphac", "water", "noisec", "scroll", "scroll2",
                                      "imagecross", "imageblind", "imagecross2", "pattern", "instantchange", ""};
// Commands whose first argument must be a declared variable and whose other arguments may be
// variables or numbers.
const std::set<std::string> kArithmetic = {"mov", "add", "sub", "mul", "div", "mod", "inc", "dec", "rnd"};

class Checker {
 public:
  explicit Checker(const OutputDirs& d) : dirs(d) {
    pict = FilesIn(d.pict);
    bgm = FilesIn(d.bgm);
    se = FilesIn(d.se);
    voice = FilesIn(d.voice);
    scriptFiles = FilesIn(d.script);
  }

  // The scripts are checked in a second loop, after all of them are tokenized, because a jump may
  // lead to a script that comes later in the order: a.txt can name a label in b.txt.
  bool Run() {
    LoadTables();
    for (const std::string& f : scriptFiles)
      if (f.size() > 4 && f.compare(f.size() - 4, 4, ".txt") == 0) {
        std::string text;
        ReadWholeFile(JoinPath(dirs.script, f), text);
        scripts[f] = Tokenize(f, text);
      }
    if (!scripts.count("main.txt")) Error("main.txt", 0, "there is no main.txt");
    for (auto& [name, s] : scripts) CheckScript(s);
    return errors == 0;
  }

 private:
  void Error(const std::string& file, int line, const std::string& msg) {
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, msg.c_str());
    ++errors;
  }

  // A missing table is reported here and yields no lines, so the callers' row loops simply do
  // nothing.
  std::vector<std::string> TableLines(const std::string& name) {
    std::string text;
    if (!ReadWholeFile(JoinPath(dirs.script, name), text)) {
      Error(name, 0, "the table is missing");
      return {};
    }
    return SplitLines(text);
  }

  // The name must include its extension. The two tests are independent, so a name that is both too
  // long and absent gives two errors.
  void NeedPicture(const std::string& file, int line, const std::string& name) {
    if (Cp932Length(name) > 31) Error(file, line, "picture name longer than 31 bytes: " + name);
    if (!pict.count(Lower(name))) Error(file, line, "no such picture: " + name);
  }

  // Fills the sets of variables, speakers, plates, icons and sequences that the script checks
  // consult. Loops that start at row 1 pass over the table's first line; those that start at 0
  // read every row. Messages add one to the index to give the line number as an editor shows it.
  void LoadTables() {
    std::vector<std::string> lines = TableLines("num.csv");
    for (size_t i = 1; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      std::vector<std::string> f = SplitFields(lines[i]);
      if (f.size() < 4) Error("num.csv", int(i + 1), "expected name,initial,minimum,maximum");
      // Nine full-width characters take 18 bytes and fit; ten take 20 and do not.
      if (Cp932Length(f[0]) > 19) Error("num.csv", int(i + 1), "variable name longer than 19 bytes");
      variables.insert(f[0]);
    }
    lines = TableLines("name.csv");
    for (size_t i = 1; i < lines.size(); ++i) {
      std::vector<std::string> f = SplitFields(lines[i]);
      if (f.size() < 5) Error("name.csv", int(i + 1), "expected r,g,b,name, (the name ends at a comma)");
      else speakers.insert(f[3]);
    }
    for (size_t i = 0; i < (lines = TableLines("name_plate.csv")).size(); ++i) {
      std::vector<std::string> f = SplitFields(lines[i]);
      if (f.size() != 3) Error("name_plate.csv", int(i + 1), "expected name,x,y");
      else plates.insert(f[0]);
    }
    lines = TableLines("iconlist.csv");
    for (size_t i = 1; i < lines.size(); ++i) {
      std::vector<std::string> f = SplitFields(lines[i]);
      if (f.size() != 3) {
        Error("iconlist.csv", int(i + 1), "expected number,name,picture");
        // A row of the wrong length is left here, before its name and picture fields are read.
        continue;
      }
      icons.insert(f[1]);
      NeedPicture("iconlist.csv", int(i + 1), f[2]);
    }
    lines = TableLines("highlight.csv");
    // Reading stops at the first line shorter than three bytes, so rows after a blank line are not
    // checked.
    for (size_t i = 0; i < lines.size() && lines[i].size() >= 3; ++i) {
      std::vector<std::string> f = SplitFields(lines[i]);
      if (f.size() < 2) Error("highlight.csv", int(i + 1), "expected picture,mask");
      else NeedPicture("highlight.csv", int(i + 1), f[1]);
    }
    std::map<std::string, std::string> ic = KeyValues("InstantChange.csv");
    for (auto& [key, value] : ic) {
      const std::string count = FromU8(u8"_枚数");
      // A key with this ending declares a sequence and its value gives the number of frames. With
      // 花_枚数=3 the sequence is 花, and the keys 花_0, 花_1 and 花_2 must exist. The size test rules
      // out a key that is nothing but the ending.
      if (key.size() > count.size() && key.compare(key.size() - count.size(), count.size(), count) == 0) {
        std::string seq = key.substr(0, key.size() - count.size());
        sequences.insert(seq);
        for (int i = 0; i < std::atoi(value.c_str()); ++i) {
          auto frame = ic.find(seq + "_" + std::to_string(i));
          if (frame == ic.end()) Error("InstantChange.csv", 0, "missing frame " + seq + "_" + std::to_string(i));
          else NeedPicture("InstantChange.csv", 0, SplitFields(frame->second)[0]);
        }
      }
    }
    // Has to come after num.csv is read, because the scene entries are checked against the
    // variables.
    CheckExtras();
  }

  // Spaces and tabs are removed everywhere, so "a = 1" gives key "a" and value "1". Comment lines
  // and lines without a value are skipped. The split is at the first equals sign, and if a key is
  // repeated the first value stays.
  std::map<std::string, std::string> KeyValues(const std::string& name) {
    std::map<std::string, std::string> kv;
    for (std::string line : TableLines(name)) {
      line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; }), line.end());
      if (line.empty() || line.compare(0, 2, "//") == 0) continue;
      size_t eq = line.find('=');
      if (eq == std::string::npos || eq + 1 == line.size()) continue;
      kv.emplace(line.substr(0, eq), line.substr(eq + 1));
    }
    return kv;
  }

  // Each table numbers its entries from 0 up to its "count". A missing count reads as 0, and then
  // no entry is checked. The tables give names without extension, so it is added before each
  // lookup.
  void CheckExtras() {
    std::map<std::string, std::string> cg = KeyValues("extra_cg.csv"), bg = KeyValues("extra_bgm.csv"),
                                       mem = KeyValues("extra_mem.csv");
    for (int i = 0; i < std::atoi(cg["count"].c_str()); ++i)
      for (const std::string& p : SplitFields(cg["cg" + std::to_string(i)])) NeedPicture("extra_cg.csv", 0, p + ".bmp");
    for (int i = 0; i < std::atoi(bg["count"].c_str()); ++i) {
      std::string n = SplitFields(bg["bgm" + std::to_string(i)])[0] + ".ogg";
      if (!bgm.count(Lower(n))) Error("extra_bgm.csv", 0, "no such music: " + n);
    }
    for (int i = 0; i < std::atoi(mem["count"].c_str()); ++i) {
      std::vector<std::string> f = SplitFields(mem["mem" + std::to_string(i)]);
      if (f.size() < 2 || !scriptFiles.count(Lower(f[0] + ".txt"))) Error("extra_mem.csv", 0, "no such scene script");
      // The size is tested again because a short row has already been reported above and has no
      // second field to read.
      if (f.size() >= 2 && !variables.count(f[1])) Error("extra_mem.csv", 0, "no such variable: " + f[1]);
    }
  }

  // An empty file name means the script that holds the statement. File names ignore case, but
  // labels must match exactly.
  void NeedLabel(const Script& s, int line, const std::string& label, const std::string& file) {
    std::string target = file.empty() ? s.name : Lower(file);
    auto it = scripts.find(target);
    if (it == scripts.end()) Error(s.name, line, "no such script: " + file);
    else if (!it->second.labels.count(label)) Error(s.name, line, "no label [" + label + "] in " + target);
  }

  void NeedVariable(const Script& s, int line, const std::string& v) {
    if (!variables.count(v)) Error(s.name, line, "variable not in num.csv: " + v);
  }

  void NeedValue(const Script& s, int line, const std::string& v) {
    if (!IsNumber(v)) NeedVariable(s, line, v);
  }

  // The channel decides which folder is searched: a sound for se02 must be in the se folder, even
  // if the music folder has a file of that name. With an empty file name or "buf" only the channel
  // is checked.
  void NeedSound(const Script& s, int line, const std::string& channel, const std::string& file) {
    std::string ch = Lower(channel);
    const std::set<std::string>* set = ch == "bgm01" || ch == "bgm02" ? &bgm
                                       : ch == "se01" || ch == "se02" || ch == "se03" ? &se
                                       : ch == "voice01" || ch == "voice02" || ch == "voice03" ? &voice
                                                                                             : nullptr;
    if (!set) return Error(s.name, line, "no such sound channel: " + channel);
    if (file.empty() || Lower(file) == "buf") return;
    if (Cp932Length(file) > 31) Error(s.name, line, "sound name longer than 31 bytes: " + file);
    if (!set->count(Lower(file))) Error(s.name, line, "no such sound for " + channel + ": " + file);
  }

  // Adds one cell per character and one for a whole icon reference, so "海{sun}へ" adds three. The
  // count belongs to the caller and runs on across statements until the page is cleared.
  void CheckText(const Script& s, const Statement& st, size_t& cells) {
    std::u32string t = DecodeUtf8(st.text);
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] == U'{') {
        size_t e = t.find(U'}', i);
        if (e == std::u32string::npos) return Error(s.name, st.line, "icon reference without '}'");
        std::string icon = EncodeUtf8(t.substr(i + 1, e - i - 1));
        if (!icons.count(icon)) Error(s.name, st.line, "icon not in iconlist.csv: " + icon);
        // Moves to the closing brace, so that the icon's name is not counted as text.
        i = e;
      }
      ++cells;
    }
  }

  // Walks the statements in file order and does not follow jumps, so the page count is that of the
  // text as written. An end marker is noted but does not stop the walk.
  void CheckScript(const Script& s) {
    size_t cells = 0;
    bool ended = false;
    for (const Statement& st : s.statements) {
      const std::string& text = st.text;
      if (text[0] == '#') {
        ended = true;
        continue;
      }
      if (text.compare(0, 3, FromU8(u8"【")) == 0) {
        // Each of the brackets 【 and 】 takes three bytes in UTF-8. 【ヒナタ】 is 15 bytes long, and the
        // 9 in the middle are the name.
        std::string who = text.substr(3, text.size() - 6);
        if (!speakers.count(who)) Error(s.name, st.line, "speaker not in name.csv: " + who);
        if (!plates.count(who)) Error(s.name, st.line, "speaker not in name_plate.csv: " + who);
        continue;
      }
      if (text[0] != '<') {
        CheckText(s, st, cells);
      } else {
        CheckTag(s, st, ParseTag(text), cells);
      }
      // Exactly 192 cells pass. The count restarts after a report, so that one overlong page does
      // not repeat the error at each statement that follows.
      if (cells > 192) {
        Error(s.name, st.line, "more than 192 characters on one page; clear the window (WinClear) sooner");
        cells = 0;
      }
    }
    if (s.name == "main.txt" && !ended) Error(s.name, 0, "main.txt has no end marker '#'");
  }

  void CheckTag(const Script& s, const Statement& st, const Tag& tag, size_t& cells) {
    const std::string cmd = Lower(tag.name);
    const std::vector<std::string>& a = tag.args;
    // A missing argument reads as an empty string, so a tag that is too short fails the ordinary
    // lookup instead of reading past the end of the list.
    auto arg = [&](size_t i) { return i < a.size() ? a[i] : std::string(); };
    const int line = st.line;
    if (!kCommands.count(cmd)) return Error(s.name, line, "unknown command <" + tag.name + ">");
    // Keeps the page count for tags: two commands start a new page, a line break takes one cell, a
    // number takes 13 whatever its value, and ruby text counts only its base characters.
    if (cmd == "winclear" || cmd == "sltrun") cells = 0;
    else if (cmd == "cr") ++cells;
    else if (cmd == "winnumber") cells += 13;
    else if (cmd == "winrubi") cells += DecodeUtf8(arg(0)).size();
    if (cmd == "winrubi" && Cp932Length(arg(1)) > 15) Error(s.name, line, "ruby longer than 15 bytes");
    if (cmd == "bgset" || cmd == "winimage" || cmd == "sltmaskset") NeedPicture(s.name, line, arg(0));
    if (cmd == "chrset") NeedPicture(s.name, line, arg(1));
    if (cmd == "chrsetparts" && Lower(arg(1)) != "del") NeedPicture(s.name, line, arg(1));
    // The mask's picture is the first argument, while the effect has its switch first and its
    // picture second.
    if ((cmd == "weathermask" && Lower(arg(0)) != "off") || (cmd == "satoueffect" && Lower(arg(0)) == "on"))
      NeedPicture(s.name, line, arg(cmd == "satoueffect" ? 1 : 0));
    // The kind decides which argument names a picture: the third for the pattern and image kinds,
    // the second for "alphac". For "instantchange" the second is a sequence name instead, known
    // from the frame counts in InstantChange.csv.
    if (cmd == "update") {
      std::string kind = Lower(arg(0));
      if (!kKinds.count(kind)) Error(s.name, line, "unknown transition kind: " + arg(0));
      if (kind == "pattern" || kind == "imagecross" || kind == "imageblind" || kind == "imagecross2")
        NeedPicture(s.name, line, arg(2));
      if (kind == "alphac") NeedPicture(s.name, line, arg(1));
      if (kind == "instantchange" && !sequences.count(arg(1)))
        Error(s.name, line, "no sequence in InstantChange.csv: " + arg(1));
    }
    if (cmd == "sndplay" || cmd == "sndload") NeedSound(s, line, arg(0), arg(1));
    if (cmd == "sndstop") NeedSound(s, line, arg(0), "");
    if (cmd == "jump" || cmd == "jumpr") NeedLabel(s, line, arg(0), arg(1));
    if (cmd == "if") {
      NeedLabel(s, line, arg(0), "");
      // Conditions stand at every second place after the label; the arguments between them are not
      // checked. In "a>=3" the operator starts at 1 and the right side at 3, so "a" and "3" are
      // looked up.
      for (size_t i = 1; i < a.size(); i += 2) {
        size_t op = a[i].find_first_of("=!<>");
        if (op == std::string::npos || op == 0) {
          Error(s.name, line, "condition without an operator: " + a[i]);
          continue;
        }
        NeedValue(s, line, a[i].substr(0, op));
        size_t right = a[i].find_first_not_of("=!<>", op);
        if (right != std::string::npos) NeedValue(s, line, a[i].substr(right));
      }
    }
    if (cmd == "sltadd") {
      // With three or more arguments the second is a label and the third the choice's text. With
      // fewer, the second is the text and there is no label to check. The text counts towards the
      // page either way.
      if (a.size() >= 3) NeedLabel(s, line, arg(1), "");
      CheckText(s, {arg(a.size() >= 3 ? 2 : 1), line}, cells);
    }
    if (cmd == "sltmaskadd") NeedLabel(s, line, arg(1), "");
    if (kArithmetic.count(cmd)) {
      NeedVariable(s, line, arg(0));
      for (size_t i = 1; i < a.size(); ++i) NeedValue(s, line, a[i]);
    }
    if (cmd == "winnumber" || cmd == "syncend") NeedValue(s, line, arg(0));
  }

  const OutputDirs& dirs;
  // These hold lower-case file names, so a lookup has to lower its name first. The sets of table
  // names below keep their spelling and are compared exactly.
  std::set<std::string> pict, bgm, se, voice, scriptFiles;
  std::set<std::string> variables, speakers, plates, icons, sequences;
  std::map<std::string, Script> scripts;
  int errors = 0;
};

}  // namespace

// The checker keeps a reference to the folders, which holds because it lives only for this call.
bool CheckScripts(const OutputDirs& dirs) { return Checker(dirs).Run(); }
