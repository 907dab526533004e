// The converter library: a vgg_7 super-resolution network run on the host
// processor. Plain C calls; nothing throws across them.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

// The library's calls are the only symbols it exports; everything else in
// it is built hidden.
#define W2XCONV_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Processor kinds.
enum W2XConvProcType {
  W2XCONV_PROC_HOST = 0,
  W2XCONV_PROC_CUDA = 1,
  W2XCONV_PROC_OPENCL = 2,
};

// Sub-types of a host processor: the vector unit that runs the filter.
enum W2XConvHostSubType {
  W2XCONV_PROC_HOST_SSE3 = 1,
  W2XCONV_PROC_HOST_AVX = 2,
  W2XCONV_PROC_HOST_FMA = 3,
  W2XCONV_PROC_HOST_NEON = 260,
};

// GPU modes of w2xconv_init_with_tta.
enum W2XConvGPUMode {
  W2XCONV_GPU_DISABLE = 0,
  W2XCONV_GPU_AUTO = 1,
  W2XCONV_GPU_FORCE_OPENCL = 2,
};

struct W2XConvProcessor {
  int type;            // W2XConvProcType
  int sub_type;        // W2XConvHostSubType for host processors (AVX-512 and
                       // AVX2 with FMA report FMA)
  int dev_id;
  int num_core;
  const char* dev_name;
};

struct W2XConvImpl;

// The converter handle. The front end reads the statistics, the processor in
// use and the augmentation flag in place; it never writes them.
struct W2XConv {
  int last_error_code;         // 0 when the last call succeeded
  int log_level;
  double flops;                // floating-point operations performed so far
  double filter_sec;           // seconds spent in the network so far
  double process_sec;          // seconds spent in whole conversions so far
  const struct W2XConvProcessor* target_processor;  // never null
  int tta_mode;                // non-zero: test-time augmentation on
  struct W2XConvImpl* impl;
};

// Write parameters: (code, value) pairs, OpenCV's convention. The WebP
// quality is 0..100 for a lossy file (75 when not given), above 100 lossless.
enum {
  W2XCONV_IMWRITE_JPEG_QUALITY = 1,
  W2XCONV_IMWRITE_PNG_COMPRESSION = 16,
  W2XCONV_IMWRITE_WEBP_QUALITY = 64,
};

// The processor list, owned by the library; *count receives its length (at least 1).
W2XCONV_API const struct W2XConvProcessor* w2xconv_get_processor_list(unsigned int* count);

// A new converter, or NULL on failure (a processor index outside the list).
// nJob 0 (or less) uses every core the process may run on (its CPU affinity),
// and so does a larger nJob; the GPU mode is accepted and the host runs.
W2XCONV_API struct W2XConv* w2xconv_init_with_tta(int gpu_mode, int nJob, int log_level, int tta);
W2XCONV_API struct W2XConv* w2xconv_init_with_processor_and_tta(int processor_idx, int nJob, int log_level, int tta);

// Loads the noise model of noise_level (0..3; -1 loads none) and the 2x model
// from model_dir. 0 on success.
W2XCONV_API int w2xconv_load_model(int noise_level, struct W2XConv* conv, const wchar_t* model_dir);

// Converts src (a PNG, JPEG or BMP picture, told by its leading bytes) into
// dst (format by dst's extension: jpg, jpeg, png, bmp, webp; a PNG result has
// 16 bits per value when the source has more than 8, else 8); dst is never the
// source itself nor a read-only file. noise_level -1 skips noise reduction; scale is the enlargement factor (the
// output is trunc(width * scale) x trunc(height * scale)); block_size is the
// output tile edge (0 picks it; at most 512);
// write_params points to six ints or is NULL. 0 on success; on failure nothing
// is left at dst.
W2XCONV_API int w2xconv_convert_file(struct W2XConv* conv, const wchar_t* dst_path, const wchar_t* src_path,
                                     int noise_level, double scale, int block_size, const int* write_params);

// Convolution algorithms: Winograd blocks for the layers where they pay (the
// default), or direct convolutions for every layer (to compare the two).
enum W2XConvAlgorithm {
  W2XCONV_ALGO_AUTO = 0,
  W2XCONV_ALGO_DIRECT = 1,
};

// Chooses the algorithm of later conversions. 0 on success.
W2XCONV_API int w2xconv_set_algorithm(struct W2XConv* conv, int algorithm);

// A new copy of the last error text (never NULL); release it with w2xconv_free.
W2XCONV_API char* w2xconv_strerror(struct W2XConv* conv);
// The errno with which the file system refused the last call's result file
// (a full disk, no permission); 0 when that call failed otherwise or succeeded.
W2XCONV_API int w2xconv_last_write_errno(struct W2XConv* conv);
W2XCONV_API void w2xconv_free(void* p);

// Releases the converter.
W2XCONV_API void w2xconv_fini(struct W2XConv* conv);

#ifdef __cplusplus
}
#endif
