// The kernels built once per instruction set. Each set's translation unit
// (KernelsAvx512.cpp, KernelsAvx2.cpp, KernelsGeneric.cpp) is compiled with
// that set's flags and defines its kernels in its own namespace, so no
// function compiled for a wider set is ever shared with the others.
// Callers choose by HostInstructionSet().
#pragma once

namespace w2xc {

struct WinogradJob;

// See ConvolveFewOutputs and WinogradConvolve for what they compute.
namespace generic {
void ConvolveFewOutputs(const float* in, int inW, int inH, int inputs, const float* arrangedWeights,
                        const float* bias, int outputs, float* out);
void WinogradRunGroup(const WinogradJob& job, float* transformed, float* products, int first, int count);
}  // namespace generic

// Winograd layers run only with AVX-512 or generic code.
namespace avx2 {
void ConvolveFewOutputs(const float* in, int inW, int inH, int inputs, const float* arrangedWeights,
                        const float* bias, int outputs, float* out);
}  // namespace avx2

namespace avx512 {
void ConvolveFewOutputs(const float* in, int inW, int inH, int inputs, const float* arrangedWeights,
                        const float* bias, int outputs, float* out);
void WinogradRunGroup(const WinogradJob& job, float* transformed, float* products, int first, int count);
}  // namespace avx512

}  // namespace w2xc
