/*
 * Cuts cp932 script text into statements in a single pass and answers lookups on the result.
 * Tokenize clears the old result, then chooses a branch by the character at the current position:
 * line end, comment, label, tag, speaker or plain text. Statements enter the list through Push,
 * and a label takes the number of statements pushed so far as its target. BuildStopTable runs last
 * over the finished list, so that CountStops only has to read a table.
 */
#include "script/script_program.h"

#include "platform/encoding.h"

namespace {

// Length of the line end at i: CR LF, a bare LF or a bare CR; 0 when there is none.
size_t LineEnd(std::string_view text, size_t i) {
  if (i >= text.size()) return 0;
  if (text[i] == '\r') return (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
  if (text[i] == '\n') return 1;
  return 0;
}

// Needs i inside the text. A lead byte that is the very last byte counts as one, so a step never
// passes the end. Stepping by this length matters because the second byte of a two-byte character
// can equal "[" or "]".
size_t CharLength(std::string_view text, size_t i) {
  return (IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
}

bool IsSpeakerOpen(std::string_view text, size_t i) {
  return i + 1 < text.size() && text[i] == kSpeakerOpen[0] && text[i + 1] == kSpeakerOpen[1];
}

bool IsSpeakerClose(std::string_view text, size_t i) {
  return i + 1 < text.size() && text[i] == kSpeakerClose[0] && text[i + 1] == kSpeakerClose[1];
}

// Appends one character unless the statement would pass its limit.
void AppendChar(std::string& buffer, std::string_view text, size_t i, size_t length) {
  // A character goes in whole or not at all: at 1022 bytes a two-byte character is refused, while
  // a one-byte character after it still fits.
  if (buffer.size() + length <= ScriptProgram::kMaxStatementBytes) buffer.append(text.data() + i, length);
}

// A statement being read: its characters are kept as one run of the text while they follow each
// other and fit the limit, and appended one by one from the first that does not (a later,
// shorter one may still fit). Done() gives the statement's text.
class StatementText {
 public:
  StatementText(std::string& buffer, std::string_view text) : buffer_(buffer), text_(text) {}
  void Begin(size_t i) {
    buffer_.clear();
    start_ = end_ = i;
    inRun_ = true;
  }
  void Add(size_t i, size_t length) {
    // Extending the run only moves end_; no bytes are copied until Done().
    if (inRun_ && i == end_ && end_ - start_ + length <= ScriptProgram::kMaxStatementBytes) {
      end_ = i + length;
      return;
    }
    // Turns the run into real bytes first, so that the single character lands behind them.
    Done();
    AppendChar(buffer_, text_, i, length);
  }
  std::string& Done() {
    // Copies the run at most once per Begin(). Without the flag, a second Done() would overwrite
    // characters appended singly, or bring back a statement that was already pushed.
    if (inRun_) buffer_.assign(text_.data() + start_, end_ - start_);
    inRun_ = false;
    return buffer_;
  }

 private:
  std::string& buffer_;
  std::string_view text_;
  size_t start_ = 0;
  size_t end_ = 0;
  bool inRun_ = false;
};

}  // namespace

void ScriptProgram::Clear() {
  statements_.clear();
  labels_.clear();
  firstLabel_.clear();
  stopsUpTo_.clear();
  firstEndMarker_ = -1;
  droppedFromLine_ = 0;
}

void ScriptProgram::Push(std::string& buffer, int line) {
  // Empty statements are dropped here, so blank lines leave no entry and callers may push without
  // checking.
  if (buffer.empty()) return;
  statements_.push_back(ScriptStatement{std::move(buffer), line});
  // A moved-from string has unspecified contents; clearing it makes the buffer ready for reuse.
  buffer.clear();
}

int ScriptProgram::Tokenize(std::string_view text) {
  Clear();
  if (text.empty()) {
    BuildStopTable();
    return 0;
  }
  std::string buffer;
  StatementText statement(buffer, text);
  int line = 1;
  size_t i = 0;
  const size_t n = text.size();

  // A speaker statement: "【" up to and including "】" (or the end of the text).
  auto readSpeaker = [&]() {
    statement.Begin(i);
    while (i < n) {
      // Tested before i moves but acted on only after the bracket has been added, so the bracket
      // stays in the statement.
      const bool close = IsSpeakerClose(text, i);
      const size_t len = CharLength(text, i);
      statement.Add(i, len);
      i += len;
      if (close) break;
    }
    Push(statement.Done(), line);
  };

  while (i < n) {
    const char c = text[i];
    if (size_t end = LineEnd(text, i)) {
      Push(buffer, line);
      i += end;
      ++line;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && !LineEnd(text, i)) i += CharLength(text, i);
      if (i < n) {
        i += LineEnd(text, i);
        ++line;
      }
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      i += 2;
      while (i < n) {
        if (text[i] == '*' && i + 1 < n && text[i + 1] == '/') {
          i += 2;
          break;
        }
        if (size_t end = LineEnd(text, i)) {
          i += end;
          ++line;
        } else {
          i += CharLength(text, i);
        }
      }
    } else if (c == '[') {
      size_t j = i + 1;
      std::string name;
      bool closed = false;
      while (j < n) {
        if (text[j] == ']') {
          closed = true;
          break;
        }
        const size_t len = CharLength(text, j);
        AppendChar(name, text, j, len);
        j += len;
      }
      if (!closed) {  // an unterminated label is dropped with the rest of the text
        droppedFromLine_ = line;
        break;
      }
      // emplace keeps an existing entry, which is how the first of equal names wins. It must come
      // before the next line, which moves the name away. Count() is the index the next statement
      // will get; with no statement after the label it lies one past the list, and Statement()
      // returns null for it.
      firstLabel_.emplace(name, Count());
      labels_.push_back(ScriptLabel{std::move(name), Count()});
      i = j + 1;
    } else if (c == '<') {
      bool inside = false;
      bool closed = false;
      statement.Begin(i);
      size_t j = i;
      const int startLine = line;
      int linesInside = 0;
      while (j < n) {
        const char d = text[j];
        const size_t len = CharLength(text, j);
        // The CR of a CR LF pair is not counted, because its LF comes up as the next character and
        // is.
        if (text[j] == '\n' || (text[j] == '\r' && LineEnd(text, j) == 1)) ++linesInside;
        statement.Add(j, len);
        j += len;
        if (len == 1) {
          // A ">" between parentheses belongs to the argument: "<A(1>0)>" ends at its second ">".
          // Parentheses do not nest; the first ")" ends the protected part.
          if (d == '(') inside = true;
          else if (d == ')') inside = false;
          else if (d == '>' && !inside) {
            closed = true;
            break;
          }
        }
      }
      if (!closed) {
        statement.Begin(j);  // an unterminated tag is dropped
        // The line ends inside the tag have not been added to line yet, so this is the line where
        // the tag starts.
        droppedFromLine_ = line;
        break;
      }
      Push(statement.Done(), startLine);
      line += linesInside;
      i = j;
    } else if (IsSpeakerOpen(text, i)) {
      readSpeaker();
    } else {
      // Text mode: runs to the end of the line, or up to a tag, label, "/" or speaker.
      const size_t len = CharLength(text, i);
      statement.Begin(i);
      // The first character is taken without a check, so a lone "/" that ended the previous
      // statement starts a new one: "a/b" gives "a" and "/b".
      statement.Add(i, len);
      i += len;
      while (i < n) {
        if (size_t end = LineEnd(text, i)) {
          Push(statement.Done(), line);
          i += end;
          ++line;
          statement.Begin(i);
          continue;  // still in text mode
        }
        const char d = text[i];
        if (d == '<' || d == '[' || d == '/') {
          Push(statement.Done(), line);
          break;
        }
        if (IsSpeakerOpen(text, i)) {
          Push(statement.Done(), line);
          readSpeaker();
          break;
        }
        const size_t l = CharLength(text, i);
        statement.Add(i, l);
        i += l;
      }
      // Covers text that ends without a line end. After a push inside the loop the buffer is
      // empty, and this does nothing.
      Push(statement.Done(), line);
    }
  }
  BuildStopTable();
  return 1;
}

void ScriptProgram::BuildStopTable() {
  stopsUpTo_.assign(statements_.size(), 0);
  firstEndMarker_ = -1;
  int count = 0;
  // Keeps a running total that includes the current statement: "A", "<KW>", "B", "<KW>" give 0, 1,
  // 1, 2.
  for (size_t k = 0; k < statements_.size(); ++k) {
    const std::string& s = statements_[k].text;
    const unsigned char first = s.empty() ? 0 : static_cast<unsigned char>(s[0]);
    if (!IsCp932LeadByte(first)) {
      if (s.compare(0, 4, "<KW>") == 0) ++count;
      if (first == '#' && firstEndMarker_ < 0) firstEndMarker_ = static_cast<int>(k);
    }
    stopsUpTo_[k] = count;
  }
}

int ScriptProgram::CountStops(int index) const {
  if (index < 0 || stopsUpTo_.empty()) return 0;
  const int last = static_cast<int>(stopsUpTo_.size()) - 1;
  if (index > last) index = last;
  // With the first end marker at statement 5, index 4 still gives its count, while 5 and above
  // give −1.
  if (firstEndMarker_ >= 0 && firstEndMarker_ <= index) return -1;
  return stopsUpTo_[static_cast<size_t>(index)];
}

bool ScriptProgram::GetStatement(int index, std::string& text, int& line) const {
  const ScriptStatement* s = Statement(index);
  // On failure text and line keep their old values.
  if (!s) return false;
  text = s->text;
  line = s->line;
  return true;
}

// The pointer leads into the list itself and is good only until the next Tokenize or Clear.
const ScriptStatement* ScriptProgram::Statement(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &statements_[static_cast<size_t>(index)];
}

int ScriptProgram::FindLabel(std::string_view name) const {
  auto it = firstLabel_.find(std::string(name));
  return it == firstLabel_.end() ? -1 : it->second;
}
