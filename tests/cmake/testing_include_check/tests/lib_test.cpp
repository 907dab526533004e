#include "lib/lib.h"
#include "lib/lib_testing.h"
