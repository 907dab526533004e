/*
 * Includes the lib testing header and defines a global int, EditValue, set to 2.
 */
#include "lib/lib_testing.h"

int EditValue = 2;
