// The kernels for any x86-64 processor: the build's own flags only.
#define W2XC_ISA generic
#include "ConvFewOutputsKernel.h"
#include "WinogradKernel.h"
