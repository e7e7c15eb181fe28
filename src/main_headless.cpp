// mirasol-headless: the runtime with only the headless host (no Qt, no SDL).
#include "app/entry.h"

int main(int argc, char** argv) { return MirasolMain(argc, argv, nullptr); }
