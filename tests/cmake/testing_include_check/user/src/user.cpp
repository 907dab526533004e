// #include "lib/lib_testing.h" is for tests alone.
#include "lib/lib.h"

int UserValue() { return LibValue(); }
