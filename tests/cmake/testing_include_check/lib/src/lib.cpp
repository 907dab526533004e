/*
 * Keeps one global int starting at 1; LibValue reads it and LibSetValue overwrites it.
 */
#include "lib/lib.h"
#include "lib/lib_testing.h"

int value = 1;
int LibValue() { return value; }
void LibSetValue(int v) { value = v; }
