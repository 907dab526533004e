// The processors the library can run on: the host processor only.
#pragma once

#include "w2xc/w2xconv.h"

namespace w2xc {

// The list, built once; `count` receives its length (always 1).
const W2XConvProcessor* HostProcessors(unsigned int* count);

// Cores the network's threads spread over: those the process may run on.
int HostCores();

}  // namespace w2xc
