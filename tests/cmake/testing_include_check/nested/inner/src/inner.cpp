#include "nested/nested_testing.h"
