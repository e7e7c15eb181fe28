#include "app/entry.h"
