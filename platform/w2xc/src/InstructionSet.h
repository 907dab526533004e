// What this processor runs: the features it reports, and the widest
// instruction set for the kernels that come in one translation unit per
// instruction set (KernelsAvx512.cpp, KernelsAvx2.cpp, KernelsGeneric.cpp).
// The only place that asks the processor.
#pragma once

namespace w2xc {

// The features the kernels and the processor report care about.
struct HostFeatures {
  bool avx512f = false;
  bool avx2 = false;
  bool fma = false;
  bool avx = false;
  bool sse3 = false;
};

// Asked once per process.
const HostFeatures& HostCpuFeatures();

enum class InstructionSet { kGeneric, kAvx2, kAvx512 };

// Asked once per process.
InstructionSet HostInstructionSet();

}  // namespace w2xc
