// rewrite_literals IN OUT: writes IN with its narrow literals turned into cp932 escapes, headed by
// a #line that names IN, so that diagnostics and debug information point at the real source.
// OUT is left untouched when its content would not change, so that nothing is rebuilt for nothing.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "literal_rewrite.h"

namespace {

bool ReadFile(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: rewrite_literals IN OUT\n";
    return 2;
  }
  std::string source;
  if (!ReadFile(argv[1], source)) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  LiteralRewrite rewrite = RewriteCp932Literals(source);
  if (!rewrite.ok) {
    std::cerr << argv[1] << ": " << rewrite.error << "\n";
    return 1;
  }
  std::string text = "#line 1 \"" + std::string(argv[1]) + "\"\n" + rewrite.text;
  std::string old;
  if (ReadFile(argv[2], old) && old == text) return 0;
  std::string temporary = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::cerr << argv[2] << ": cannot be written\n";
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[2]) != 0) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
