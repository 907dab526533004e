/*
 * Prints every processor the converter library reports to stdout, one numbered line each with
 * device name, subtype label and core count.
 */
#include "converter/ProcessorList.h"

#include "converter/ConverterText.h"
#include "w2xc/w2xconv.h"

const char* ProcessorSubTypeName(int type, int subType) {
  switch (type) {
    case W2XCONV_PROC_HOST:
      switch (subType) {
        case 1: return "SSE3";
        case 2: return "AVX";
        case 3: return "FMA";
        case 260: return "NEON";
        default: return "OpenCV";
      }
    case W2XCONV_PROC_CUDA:
      return "CUDA";
    case W2XCONV_PROC_OPENCL:
      switch (subType) {
        case 257: return "AMD-CPU";
        case 258: return "INTEL-CPU";
        case 511: return "UNKOWN-CPU";
        case 512: return "NVIDIA-GPU";
        case 513: return "AMD-GPU";
        case 514: return "INTEL-GPU";
        case 767: return "UNKOWN-GPU";
        case 65280: return "UNKOWN";
        default: return "OpenCV";
      }
    default:
      return "??";
  }
}

void ListProcessors() {
  unsigned int count = 0;
  const W2XConvProcessor* processors = w2xconv_get_processor_list(&count);
  for (unsigned int i = 0; i < count; ++i) {
    const W2XConvProcessor& p = processors[i];
    // %-47s and %-10s pad the fields into columns; a longer name is not cut and pushes the rest of
    // the line right.
    WriteStdout(FormatClassic("%4d: %-47s(%-10s): num_core=%d\n", static_cast<int>(i), p.dev_name,
                              ProcessorSubTypeName(p.type, p.sub_type), p.num_core));
  }
}
