// The widest instruction set this processor runs, for the kernels that come
// in one translation unit per instruction set (KernelsAvx512.cpp,
// KernelsAvx2.cpp, KernelsGeneric.cpp). The only place that asks the processor.
#pragma once

namespace w2xc {

enum class InstructionSet { kGeneric, kAvx2, kAvx512 };

// Asked once per process.
InstructionSet HostInstructionSet();

}  // namespace w2xc
