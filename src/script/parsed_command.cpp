/*
 * Splits script text into a command name and fixed-size argument fields. Both parsers clear the
 * command first, then walk the text by whole characters, one or two bytes long, so a two-byte
 * character is never split between fields or mistaken for a delimiter. The result code tells the
 * caller whether a tag was complete or a speaker name was found.
 */
#include "script/parsed_command.h"

#include <cstring>

#include "platform/encoding.h"
#include "script/script_program.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A lead byte at the very end of the text counts as one byte, so the walk never passes the end.
size_t CharLength(std::string_view text, size_t i) {
  return (IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
}

// Appends bytes to a fixed field of ParsedCommand::kFieldSize bytes, cutting at a character.
void AppendField(char* field, size_t& used, std::string_view text, size_t i, size_t length) {
  if (used + length > ParsedCommand::kFieldSize - 1) return;
  std::memcpy(field + used, text.data() + i, length);
  used += length;
  field[used] = '\0';
}

}  // namespace

void ParsedCommand::Clear() {
  std::memset(name, 0, sizeof name);
  // Only the argument slots written last time are wiped; a count out of range wipes them all.
  const int n = writtenArguments < 0 || writtenArguments > kMaxArguments ? kMaxArguments : writtenArguments;
  std::memset(arguments, 0, sizeof arguments[0] * static_cast<size_t>(n));
  argumentCount = 0;
  writtenArguments = 0;
}

bool ParsedCommand::NameIs(const char* other) const { return EqualsNoCase(name, other); }

int ParseTag(std::string_view s, ParsedCommand& command) {
  command.Clear();
  if (s.empty() || s[0] != '<') return kResultError;
  size_t i = 1;
  size_t used = 0;
  while (i < s.size() && !IsBlank(s[i]) && s[i] != '>') {
    const size_t len = CharLength(s, i);
    AppendField(command.name, used, s, i, len);
    i += len;
  }
  if (i >= s.size()) return kResultError;
  if (s[i] == '>') return kResultContinue;

  // Arguments. One parenthesis flag for the whole tag: a ">" ends the tag only outside.
  bool inside = false;
  for (;;) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i >= s.size()) return kResultError;
    if (s[i] == '>' && !inside) return kResultContinue;
    const int slot = command.argumentCount;
    char scratch[ParsedCommand::kFieldSize];
    // Arguments beyond the limit are still read, into a scratch buffer, so that the end of the tag
    // is found.
    char* field = slot < ParsedCommand::kMaxArguments ? command.arguments[slot] : scratch;
    // Counted before the text is read, so that the next Clear also wipes a slot left half filled
    // by an error return.
    if (slot < ParsedCommand::kMaxArguments) command.writtenArguments = slot + 1;
    field[0] = '\0';
    size_t fieldUsed = 0;
    if (s[i] == '(') {
      // The flag outlives a comma: "<X (1,2)>" gives "1" and "2", and "<X (a>b)>" gives the single
      // argument "a>b".
      inside = true;
      ++i;
    }
    bool endOfTag = false;
    for (;;) {
      if (i >= s.size()) return kResultError;
      const char c = s[i];
      const size_t len = CharLength(s, i);
      if (len == 1) {
        // An empty place between commas counts as an argument, but "<X a,>" gives only "a", since
        // the outer loop meets the ">" first.
        if (c == ',') {
          ++i;
          break;
        }
        if (c == '>' && !inside) {
          endOfTag = true;
          break;
        }
        if (c == ')' && inside) {
          inside = false;
          ++i;
          continue;
        }
        // Blanks are dropped inside an argument too: "a b" becomes "ab".
        if (IsBlank(c)) {
          ++i;
          continue;
        }
      }
      AppendField(field, fieldUsed, s, i, len);
      i += len;
    }
    if (command.argumentCount < ParsedCommand::kMaxArguments) ++command.argumentCount;
    command.writtenArguments = command.argumentCount;
    if (endOfTag) return kResultContinue;
  }
}

int ParseSpeaker(std::string_view s, ParsedCommand& command) {
  command.Clear();
  if (s.size() < 2 || s[0] != kSpeakerOpen[0] || s[1] != kSpeakerOpen[1]) return kResultContinue;
  std::memcpy(command.name, "名前", sizeof "名前");
  size_t used = 0;
  size_t i = 2;
  while (i < s.size()) {
    // Without a closing mark, the rest of the text becomes the name.
    if (i + 1 < s.size() && s[i] == kSpeakerClose[0] && s[i + 1] == kSpeakerClose[1]) break;
    const size_t len = CharLength(s, i);
    AppendField(command.arguments[0], used, s, i, len);
    i += len;
  }
  command.argumentCount = 1;
  command.writtenArguments = 1;
  return kResultSpeakerParsed;
}
