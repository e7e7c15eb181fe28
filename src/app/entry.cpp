#include "app/entry.h"

int MirasolMain(int, char**, const RealHostFactory*) { return 0; }
