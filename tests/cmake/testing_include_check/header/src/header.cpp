/*
 * Defines HeaderHook, declared in header_testing.h, as a function with an empty body.
 */
#include "header/header_testing.h"

void HeaderHook() {}
