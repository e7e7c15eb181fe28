// krvarc: the authors' archive tool. Each command returns the process exit code: 0 on success,
// 1 after printing a one-line reason on standard error.
#pragma once
#include <string>
#include <vector>

struct ToolArgs {
  std::vector<std::string> positional;
  std::string key;
  bool compress = false;
  bool toCp932 = false;
  std::string outDir;
};

int Fail(const std::string& reason);
int PackCommand(const ToolArgs& args);
int ListCommand(const ToolArgs& args);
int ExtractCommand(const ToolArgs& args);
int VerifyCommand(const ToolArgs& args);
// Prints every problem of a game as file:line: message on standard output; 1 when there is one.
int LintCommand(const ToolArgs& args);

// Opening an archive for the inspecting commands; false with a reason.
class CArchive;
bool OpenForTool(CArchive& archive, const std::string& path, const std::string& key, std::string& error);
// cp932 <-> the UTF-8 of the terminal and the file system. The conversion to cp932 fails when a
// character has no cp932 form.
bool ToCp932(const std::string& utf8, std::string& out);
std::string ToUtf8(const std::string& cp932);
