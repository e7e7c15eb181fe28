// The lint: checks a game (five archives, or a folder of loose files, see game_files.h) without
// running it. The tables are read by the engine's own readers and the scripts cut and parsed by
// the engine's own tokenizer and tag parser, so the lint sees exactly what the game would.
// Every problem is one "file:line: message" (line 0: the file as a whole).
#pragma once
#include <string>
#include <vector>

#include "tools/game_files.h"

using LintProblem = TextProblem;

// The problems of the game in files, in the order found (tables first, then the scripts by
// name, then the pictures).
std::vector<LintProblem> LintGame(const CGameFiles& files);
// "file:line: message" (or "file: message" for line 0), UTF-8.
std::string FormatLintProblem(const LintProblem& problem);
