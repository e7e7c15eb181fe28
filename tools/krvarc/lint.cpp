/*
 * Checks one game folder and prints what it finds; problems give exit code 1 without calling Fail,
 * so the report stays on standard output.
 */
#include <cstdio>

#include "krvarc.h"
#include "tools/game_files.h"
#include "tools/game_lint.h"

int LintCommand(const ToolArgs& args) {
  if (args.positional.size() != 1) return Fail("lint takes one game folder");
  CGameFiles files;
  std::string error;
  if (!files.Open(args.positional[0], args.key, error)) return Fail(error);
  const std::vector<LintProblem> problems = LintGame(files);
  for (const LintProblem& p : problems) std::printf("%s\n", FormatLintProblem(p).c_str());
  return problems.empty() ? 0 : 1;
}
