// The vector the kernels compute with.
#pragma once

namespace w2xc {

constexpr int kLanes = 16;
// Sixteen floats; each instruction set's kernels map it onto their own registers.
typedef float Lanes __attribute__((vector_size(kLanes * sizeof(float))));

}  // namespace w2xc
