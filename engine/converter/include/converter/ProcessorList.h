#pragma once

// Prints the converter library's processors to standard output, one line each.
void ListProcessors();

// The name printed for a processor's sub-type, e.g. "AVX" or "INTEL-GPU".
const char* ProcessorSubTypeName(int type, int subType);
