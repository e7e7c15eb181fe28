// A loaded script cut into statements (text, speaker names, command tags, end markers) with
// the labels that point into it. Rebuilt from scratch for every loaded file.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct ScriptStatement {
  std::string text;  // at most kMaxStatementBytes bytes
  int line = 0;      // 1-based line on which the statement starts
};

struct ScriptLabel {
  std::string name;
  int index = 0;  // the statement the label points at
};

class ScriptProgram {
 public:
  // A longer statement is cut (at a character boundary); a cut tag loses its ">" and is
  // then skipped as malformed.
  static constexpr size_t kMaxStatementBytes = 1023;

  // 0 for an empty text, otherwise 1. Accepts CR LF, bare LF and bare CR line ends.
  int Tokenize(std::string_view text);
  void Clear();

  // False when index is outside the list.
  bool GetStatement(int index, std::string& text, int& line) const;
  const ScriptStatement* Statement(int index) const;
  int Count() const { return static_cast<int>(statements_.size()); }
  // Exact, case-sensitive; the first of equal names wins (hashed). −1 when absent.
  int FindLabel(std::string_view name) const;
  const std::vector<ScriptLabel>& Labels() const { return labels_; }
  const std::vector<ScriptStatement>& Statements() const { return statements_; }

  // Number of statements 0 … index that begin with exactly "<KW>" (statements beginning with
  // a two-byte character never count); −1 when one of them begins with "#". Positions past
  // the end count the whole list. Computed once per Tokenize, so each call is O(1).
  int CountStops(int index) const;
  // The line of an unterminated tag or label that dropped the rest of the text; 0 when none.
  int DroppedFromLine() const { return droppedFromLine_; }

 private:
  void Push(std::string& buffer, int line);
  void BuildStopTable();

  std::vector<ScriptStatement> statements_;
  std::vector<ScriptLabel> labels_;
  std::unordered_map<std::string, int> firstLabel_;  // name -> index of its first label
  std::vector<int> stopsUpTo_;  // stopsUpTo_[i] = "<KW>" statements among 0 … i
  int firstEndMarker_ = -1;
  int droppedFromLine_ = 0;
};

// The cp932 speaker brackets "【" and "】".
inline constexpr char kSpeakerOpen[] = "\x81\x79";
inline constexpr char kSpeakerClose[] = "\x81\x7a";
