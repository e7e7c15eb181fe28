/*
 * Turns the program's arguments into a CommandLine and supplies the help text. Parsing goes over
 * the arguments twice: first they are joined into one text that is searched for the DIB switch,
 * then they are matched one by one against the known options. Problems are not printed here but
 * left in the result, a bad or absent value as error and unknown arguments in ignored, so the
 * caller has to look at both. The help text is written by hand, so a change to an option has to be
 * made in both functions.
 */
#include "app/command_line.h"

#include <cstdlib>
#include <cstring>

// If an option is repeated, the last value wins. Help and version only set flags, so the arguments
// after them are still parsed.
CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) cl.text += ' ';
    cl.text += argv[i];
  }
  // A plain, case-sensitive substring search, so the switch also counts when it is glued to other
  // text, as in "--USEDIB".
  cl.useDib = cl.text.find("/USEDIB") != std::string::npos || cl.text.find("-USEDIB") != std::string::npos;

  // Takes i by reference and moves it on, so the main loop does not read the value again as an
  // option. Whatever follows is taken, even if it looks like an option: "--dir --log" sets dir to
  // "--log" and leaves logging off. At the end of the arguments it sets error and returns null,
  // and the field keeps its default.
  auto value = [&](int& i, const char* option) -> const char* {
    if (i + 1 >= argc) {
      cl.error = std::string(option) + " needs a value";
      return nullptr;
    }
    return argv[++i];
  };
  // Stops at the first error, so later options stay unread and the first message is the one kept.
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
        // Records that the option was present, so that the caller need not infer it from the key's
        // text.
        cl.archiveKeyGiven = true;
      }
    } else if (!std::strcmp(a, "--frames")) {
      if (const char* v = value(i, a)) {
        char* end = nullptr;
        cl.frames = std::strtol(v, &end, 10);
        // Each test catches a different input: !*v the empty string, for which *end is zero as
        // well, *end trailing characters as in "12x", and the last one "-5". The number is already
        // stored by then, so frames means nothing once error is set.
        if (!*v || *end || cl.frames < 0) cl.error = "--frames takes a whole number";
      }
    } else if (!std::strcmp(a, "--pixel-format")) {
      if (const char* v = value(i, a)) {
        // Text without a leading number gives 0, which is not in the list and so is refused;
        // pixelFormat then keeps its earlier value.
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
  // The adjacent literals join into a single string with static storage, so the caller must not
  // free it. Each piece needs its own \n, or two lines of the help run together.
  return "usage: mirasol [options]\n"
         "  --dir DIR             run the game installed in DIR (default: the working directory, else\n"
         "                        the installed demo game)\n"
         "  --start SCRIPT        skip the title and start the story at SCRIPT (e.g. main.txt)\n"
         "  --pixel-format F      the display's pixel format: 555, 565, 888 or 8888 (default 8888)\n"
         "  /USEDIB               draw in 24-bit DIB mode (also -USEDIB)\n"
         "  --archive-key KEY     open archives packed with another index key\n"
         "  --log                 write every diagnostic to standard error as file:line: message\n"
         "  --headless            run without a window (virtual clock), driven by --input\n"
         "  --input FILE          the input script (headless, or driving the real window)\n"
         "  --dump DIR            where the input script's shot and vars commands write their files\n"
         "  --frames N            stop after N frames\n"
         "  --audio-out FILE.wav  headless: write the mixed sound\n"
         "  --version             the version and the versions of the libraries in use\n"
         "  --help                this text\n"
         "\n"
         "Input script commands (one a line, # starts a comment):\n"
         "  wait N | wait-ms N              run N frames | until N virtual ms have passed\n"
         "  move X Y | click X Y | rclick X Y | wheel up|down\n"
         "  key NAME                        press and release a key (Return, Escape, Space, A-Z, F1-F12...)\n"
         "  pad BUTTON                      press and release a gamepad button (a b x y back start\n"
         "                                  leftshoulder up down left right)\n"
         "  pad-hold BUTTON | pad-release BUTTON | pad-stick X Y\n"
         "  menu ID                         a menu command\n"
         "  answer ok|cancel                the answer to the next message box\n"
         "  shot NAME.png | vars NAME.txt   the screen, the variables, under --dump DIR\n"
         "  quit                            the close box\n"
         "  dlg-click ID | dlg-rows ID ROW... | dlg-tick ID ROW on|off | dlg-text ID TEXT\n"
         "  dlg-slider ID N | dlg-tab N | dlg-key NAME | dlg-activate ID ROW | dlg-colour R G B|cancel\n"
         "  dlg-dump NAME.txt               act on, or describe, the open dialog\n";
}
