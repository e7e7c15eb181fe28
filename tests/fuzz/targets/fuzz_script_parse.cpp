// Scripts, the reading alone: any text tokenizes into statements and labels, every statement
// parses as a tag or a speaker line within the fixed fields, its command is looked up, and each
// argument reads as a number or a variable, as the interpreter would read it. Nothing runs: the
// interpreter is fuzzed by fuzz_script, which does this and much more per input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz_support.h"
#include "script/evaluate.h"
#include "script/parsed_command.h"
#include "script/script_commands.h"
#include "script/script_program.h"
#include "script/variable_table.h"

namespace {

void CheckTerminated(const char* field, const char* what) {
  if (!std::memchr(field, 0, ParsedCommand::kFieldSize)) fuzz::Fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Reused from input to input, as the interpreter reuses them from file to file: Tokenize
  // starts afresh and every parse clears the command.
  static ScriptProgram program;
  static ParsedCommand command;
  static const VariableTable variables = [] {
    VariableTable t;
    t.LoadFromText("name,initial,min,max\r\na,0,-100,100\r\nb,5,0,10\r\nG_flag,0,0,1\r\n");
    return t;
  }();

  program.Tokenize(text);
  const int count = program.Count();
  int lastStops = 0;
  for (int i = 0; i < count; ++i) {
    const ScriptStatement* statement = program.Statement(i);
    if (statement->text.size() > ScriptProgram::kMaxStatementBytes) fuzz::Fail("a statement longer than the limit");
    const int stops = program.CountStops(i);
    // The count grows statement by statement until the first end marker, and is -1 from there on.
    if (lastStops < 0 ? stops >= 0 : stops >= 0 && stops < lastStops) fuzz::Fail("the stop count goes back");
    lastStops = stops;
  }
  for (const ScriptLabel& label : program.Labels()) {
    if (label.index < 0 || label.index > count) fuzz::Fail("a label outside the program");
    if (program.FindLabel(label.name) > label.index) fuzz::Fail("a label found after its first place");
  }

  uint32_t sum = 0;
  for (int i = 0; i < count; ++i) {
    const std::string& s = program.Statement(i)->text;
    int result;
    if (s.size() >= 2 && s[0] == kSpeakerOpen[0] && s[1] == kSpeakerOpen[1]) {
      result = ParseSpeaker(s, command);
      if (result != kResultSpeakerParsed) fuzz::Fail("a speaker line not read as one");
    } else if (!s.empty() && s[0] == '<') {
      result = ParseTag(s, command);
      if (result == kResultError) continue;
      FindScriptCommand(command.name);
    } else {
      continue;
    }
    if (command.argumentCount < 0) fuzz::Fail("a negative argument count");
    CheckTerminated(command.name, "a command name not terminated");
    const int fields = command.argumentCount < ParsedCommand::kMaxArguments ? command.argumentCount
                                                                             : ParsedCommand::kMaxArguments;
    for (int a = 0; a < fields; ++a) {
      CheckTerminated(command.arguments[a], "an argument not terminated");
      sum += static_cast<uint32_t>(Evaluate(variables, command.Arg(a)));
    }
  }
  if (sum == 0x7FFFFFFFu && size == 0) fuzz::Fail("unreachable: keeps the evaluations");
  return 0;
}
