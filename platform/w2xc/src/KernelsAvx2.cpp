// The kernels for processors with AVX2; the build gives this unit -mavx2.
#define W2XC_ISA avx2
#include "ConvFewOutputsKernel.h"
