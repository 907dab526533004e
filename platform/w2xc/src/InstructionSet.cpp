#include "InstructionSet.h"

namespace w2xc {

InstructionSet HostInstructionSet() {
  static const InstructionSet set = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return InstructionSet::kAvx512;
    if (__builtin_cpu_supports("avx2")) return InstructionSet::kAvx2;
    return InstructionSet::kGeneric;
  }();
  return set;
}

}  // namespace w2xc
