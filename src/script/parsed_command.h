// One parsed command tag: the name and up to 64 arguments of up to 259 bytes, spaces removed.
#pragma once
#include <string_view>

#include "base/no_case.h"

struct ParsedCommand {
  static constexpr int kMaxArguments = 64;
  static constexpr int kFieldSize = 260;

  char name[kFieldSize] = {};
  int argumentCount = 0;
  char arguments[kMaxArguments][kFieldSize] = {};

  // Empties the name and every argument (only the slots a parse may have written are
  // touched, so that clearing stays cheap).
  void Clear();
  int writtenArguments = kMaxArguments;  // slots that may hold bytes
  // Argument i, or "" when i is outside what was parsed.
  const char* Arg(int i) const {
    return (i >= 0 && i < kMaxArguments) ? arguments[i] : "";
  }
  bool NameIs(const char* other) const;  // ignoring ASCII case
};

// Result codes of the parse and of one interpreter step.
enum ScriptResult : int {
  kResultContinue = 0,  // false If, unrecognised command, malformed speaker
  kResultExecute = 1,
  kResultClickWait = 2,
  kResultTextWait = 3,
  kResultWindowImage = 6,
  kResultSound = 9,
  kResultRenderSet = 10,
  kResultLayer = 11,
  kResultTransition = 12,
  kResultRenderUpdate = 13,
  kResultWindow = 14,
  kResultJump = 16,
  kResultTextChoice = 17,
  kResultPictureChoice = 18,
  kResultSpeakerParsed = 19,
  kResultEnd = 20,
  kResultError = 21,
  kResultSpeaker = 22,
};

// Fills command from a statement that starts with "<". Spaces, tabs and line ends inside
// arguments are dropped; an argument starting with "(" may hold ">" and ends at "," (or at
// ">" after its ")"). Over-long names and arguments are cut, arguments past the 64th are
// read and dropped. 21 for a malformed tag (no space or ">" after the name, or no closing
// ">"), otherwise 0.
int ParseTag(std::string_view statement, ParsedCommand& command);

// Fills command with the name "名前" and the speaker between "【" and "】" as argument 0;
// a name longer than the field is cut at a character boundary. 0 when the statement does not
// start with "【", otherwise 19.
int ParseSpeaker(std::string_view statement, ParsedCommand& command);
