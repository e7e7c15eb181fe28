#include "app/command_line.h"

#include <cstdlib>
#include <cstring>

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) cl.text += ' ';
    cl.text += argv[i];
  }
  cl.useDib = cl.text.find("/USEDIB") != std::string::npos || cl.text.find("-USEDIB") != std::string::npos;

  auto value = [&](int& i, const char* option) -> const char* {
    if (i + 1 >= argc) {
      cl.error = std::string(option) + " needs a value";
      return nullptr;
    }
    return argv[++i];
  };
  for (int i = 1; i < argc && cl.error.empty(); ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) cl.help = true;
    else if (!std::strcmp(a, "--version")) cl.version = true;
    else if (!std::strcmp(a, "--headless")) cl.headless = true;
    else if (!std::strcmp(a, "--log")) cl.log = true;
    else if (!std::strcmp(a, "--dir")) { if (const char* v = value(i, a)) cl.dir = v; }
    else if (!std::strcmp(a, "--input")) { if (const char* v = value(i, a)) cl.input = v; }
    else if (!std::strcmp(a, "--dump")) { if (const char* v = value(i, a)) cl.dump = v; }
    else if (!std::strcmp(a, "--start")) { if (const char* v = value(i, a)) cl.startScript = v; }
    else if (!std::strcmp(a, "--audio-out")) { if (const char* v = value(i, a)) cl.audioOut = v; }
    else if (!std::strcmp(a, "--archive-key")) {
      if (const char* v = value(i, a)) {
        cl.archiveKey = v;
        cl.archiveKeyGiven = true;
      }
    } else if (!std::strcmp(a, "--frames")) {
      if (const char* v = value(i, a)) {
        char* end = nullptr;
        cl.frames = std::strtol(v, &end, 10);
        if (!*v || *end || cl.frames < 0) cl.error = "--frames takes a whole number";
      }
    } else if (!std::strcmp(a, "--pixel-format")) {
      if (const char* v = value(i, a)) {
        int f = std::atoi(v);
        if (f == 555 || f == 565 || f == 888 || f == 8888) cl.pixelFormat = f;
        else cl.error = "--pixel-format takes 555, 565, 888 or 8888";
      }
    } else if (std::strstr(a, "/USEDIB") || std::strstr(a, "-USEDIB")) {
      // the DIB switch, found anywhere in the command line
    } else {
      // Like the original command line, everything else is ignored; it is only reported.
      cl.ignored.emplace_back(a);
    }
  }
  return cl;
}

const char* CommandLineHelp() {
  return "usage: mirasol [options]\n"
         "  --dir DIR             run the game installed in DIR (default: the working directory)\n"
         "  --start SCRIPT        skip the title and start the story at SCRIPT (e.g. main.txt)\n"
         "  --pixel-format F      the display's pixel format: 555, 565, 888 or 8888 (default 8888)\n"
         "  /USEDIB               draw in 24-bit DIB mode\n"
         "  --archive-key KEY     open archives packed with another index key\n"
         "  --log                 write every diagnostic to standard error as file:line: message\n"
         "  --headless            run without a window (virtual clock), driven by --input\n"
         "  --input FILE          headless: the input script\n"
         "  --dump DIR            headless: where 'shot' and 'vars' write their files\n"
         "  --frames N            headless: stop after N frames\n"
         "  --audio-out FILE.wav  headless: write the mixed sound\n"
         "  --version, --help\n";
}
