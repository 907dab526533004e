#include "Processor.h"

#include "InstructionSet.h"

#include <sched.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <string>

namespace w2xc {
namespace {

std::string CpuName() {
  std::ifstream info("/proc/cpuinfo");
  std::string line;
  while (std::getline(info, line)) {
    if (line.rfind("model name", 0) != 0) continue;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) break;
    const size_t start = line.find_first_not_of(" \t", colon + 1);
    if (start != std::string::npos) return line.substr(start);
  }
  return "Host processor";
}

// The widest vector unit the convolution kernels use on this processor.
int VectorUnit() {
  const HostFeatures& f = HostCpuFeatures();
  if (f.avx512f || (f.avx2 && f.fma)) return W2XCONV_PROC_HOST_FMA;
  if (f.avx) return W2XCONV_PROC_HOST_AVX;
  if (f.sse3) return W2XCONV_PROC_HOST_SSE3;
  return 0;
}

}  // namespace

int HostCores() {
  // The cores this process may run on (taskset, a container's CPU set), not
  // every core of the machine.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

const W2XConvProcessor* HostProcessors(unsigned int* count) {
  static std::string name;
  static W2XConvProcessor host{};
  static std::once_flag once;
  std::call_once(once, [] {
    name = CpuName();
    host.type = W2XCONV_PROC_HOST;
    host.sub_type = VectorUnit();
    host.dev_id = 0;
    host.num_core = HostCores();
    host.dev_name = name.c_str();
  });
  if (count) *count = 1;
  return &host;
}

}  // namespace w2xc
