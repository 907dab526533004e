/*
 * Reads the processor's features once per process and derives the widest kernel instruction set
 * from them: AVX-512F first, then AVX2, else generic.
 */
#include "InstructionSet.h"

namespace w2xc {

const HostFeatures& HostCpuFeatures() {
  // The static lambda runs once, so every later call returns the cached result.
  static const HostFeatures features = [] {
    __builtin_cpu_init();
    HostFeatures f;
    f.avx512f = __builtin_cpu_supports("avx512f");
    f.avx2 = __builtin_cpu_supports("avx2");
    f.fma = __builtin_cpu_supports("fma");
    f.avx = __builtin_cpu_supports("avx");
    f.sse3 = __builtin_cpu_supports("sse3");
    return f;
  }();
  return features;
}

InstructionSet HostInstructionSet() {
  static const InstructionSet set = [] {
    const HostFeatures& f = HostCpuFeatures();
    if (f.avx512f) return InstructionSet::kAvx512;
    if (f.avx2) return InstructionSet::kAvx2;
    return InstructionSet::kGeneric;
  }();
  return set;
}

}  // namespace w2xc
