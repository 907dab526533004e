// The kernels for processors with AVX-512; the build gives this unit -mavx512f.
#define W2XC_ISA avx512
#include "ConvFewOutputsKernel.h"
#include "WinogradKernel.h"
