#include "support/fixture_testing.h"
