/*
 * Command line front end of the archive tool. main handles help, lets ParseArgs sort the arguments
 * into a ToolArgs, rejects options that do not belong to the command, and hands over to one
 * command function whose result becomes the exit code. Arguments are parsed before the command
 * name is checked, so a bad option is reported first even when the command is unknown too.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "krvarc.h"
#include "resources/data_keys.h"

namespace {

const char kUsage[] =
    "usage:\n"
    "  krvarc pack OUT.arc [--compress] [--key KEY] [--to-cp932] PATH...\n"
    "      files or folders (searched recursively, names starting with '.' skipped);\n"
    "      each file is stored under its own file name, converted to cp932;\n"
    "      --to-cp932 converts the contents of .txt and .csv files from UTF-8\n"
    "  krvarc list ARC [--key KEY]\n"
    "  krvarc extract ARC [--key KEY] [-o DIR] [NAME...]\n"
    "  krvarc verify ARC [--key KEY]\n"
    "  krvarc lint DIR [--key KEY]\n"
    "      checks a game without running it: DIR holds the five archives, or the loose\n"
    "      folders script/ (and csv/), pict/, bgm/, se/, voice/; Movie/ in both cases\n"
    "KEY is the archive index key (printable ASCII); without --key the engine's default is used.\n";

// Options may stand anywhere after the command; "--" ends them.
bool ParseArgs(int argc, char** argv, ToolArgs& args, std::string& error) {
  // Set before the loop so that --key can replace it.
  args.key = ArchiveIndexKey();
  bool options = true;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    // Captures i by reference: taking a value moves the loop past it, so the value is not parsed
    // again as an option or a path. It is accepted even if it starts with '-'.
    auto value = [&](const char* option, std::string& out) {
      if (i + 1 >= argc) {
        error = std::string(option) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    if (options && a == "--") {
      options = false;
    } else if (options && a == "--compress") {
      args.compress = true;
    } else if (options && a == "--to-cp932") {
      args.toCp932 = true;
    } else if (options && a == "--key") {
      if (!value("--key", args.key)) return false;
    } else if (options && a.rfind("--key=", 0) == 0) {
      args.key = a.substr(6);
    } else if (options && a == "-o") {
      if (!value("-o", args.outDir)) return false;
    } else if (options && a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return false;
    } else {
      args.positional.push_back(a);
    }
  }
  if (!IsValidDataKey(args.key)) {
    error = "the key must be printable ASCII of at most 259 characters";
    return false;
  }
  return true;
}

}  // namespace

// Returns 1 so that callers can report and leave in one statement, return Fail(...).
int Fail(const std::string& reason) {
  std::fprintf(stderr, "krvarc: %s\n", reason.c_str());
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 1 : 0;
  }
  const std::string command = argv[1];
  ToolArgs args;
  std::string error;
  if (!ParseArgs(argc, argv, args, error)) return Fail(error);
  const bool packing = command == "pack";
  // Keep this list in step with the dispatch below: verify is what remains when no branch matches,
  // so a command added only here would run VerifyCommand.
  if (command != "pack" && command != "list" && command != "extract" && command != "verify" &&
      command != "lint") {
    return Fail("unknown command " + command + " (try krvarc --help)");
  }
  // ExtractCommand reads positional[0] without a check of its own and relies on this one.
  if (args.positional.empty()) return Fail(command + (command == "lint" ? ": the game folder is missing" : ": the archive is missing"));
  if (!packing && (args.compress || args.toCp932)) return Fail("--compress and --to-cp932 belong to pack");
  if (command != "extract" && !args.outDir.empty()) return Fail("-o belongs to extract");
  if (packing) return PackCommand(args);
  if (command == "list") return ListCommand(args);
  if (command == "extract") return ExtractCommand(args);
  if (command == "lint") return LintCommand(args);
  return VerifyCommand(args);
}
