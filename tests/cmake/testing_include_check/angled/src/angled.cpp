#  include <lib/lib_testing.h>
