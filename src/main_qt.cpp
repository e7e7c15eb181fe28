// mirasol: the runtime with the Qt window and SDL sound, and the headless host for --headless.
#include "app/entry.h"

int main(int argc, char** argv) { return MirasolMain(argc, argv, nullptr); }
