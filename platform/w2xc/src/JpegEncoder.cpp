/*
 * Encodes an RGB picture to JPEG bytes in memory with libjpeg, pulling rows one at a time from the
 * caller into one reused buffer. Compress runs libjpeg inside a setjmp frame, and OnError turns
 * its fatal errors into a jump back there. EncodeJpeg then copies the output or throws the saved
 * message.
 */
#include "JpegEncoder.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace w2xc {
namespace {

struct ErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's exit on fatal errors; the cast holds because manager is ErrorJump's first
// member, so err points at the whole struct.
void OnError(j_common_ptr info) {
  auto* error = reinterpret_cast<ErrorJump*>(info->err);
  info->err->format_message(info, error->text);
  std::longjmp(error->jump, 1);
}

struct Job {
  int width, height, quality;
  bool fittedTables;
  const JpegRowSource* rows;
  const std::function<void(int)>* rowsTaken;
  unsigned char* row;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
};

// Only plain data lives in this frame, which the encoder's errors jump out of.
bool Compress(Job& job, ErrorJump& error) {
  jpeg_compress_struct info{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnError;
  // setjmp returns nonzero only when OnError jumps back, so the struct is destroyed and failure is
  // reported.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &job.out, &job.outSize);
  info.image_width = static_cast<JDIMENSION>(job.width);
  info.image_height = static_cast<JDIMENSION>(job.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  info.optimize_coding = job.fittedTables ? TRUE : FALSE;
  // The picture library's transform: the fast one up to quality 90.
  info.dct_method = job.quality > 90 ? JDCT_ISLOW : JDCT_IFAST;
  jpeg_set_quality(&info, job.quality, TRUE);
  // From quality 90, every component is sampled 1x1, so colour keeps full resolution.
  if (job.quality >= 90)
    for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  JSAMPROW row = job.row;
  for (int y = 0; y < job.height; ++y) {
    (*job.rows)(y, job.row);
    jpeg_write_scanlines(&info, &row, 1);
    // Reports handed-over rows in bands of 64, e.g. 64 after row 63 and 128 after row 127.
    if (*job.rowsTaken && (y + 1) % 64 == 0) (*job.rowsTaken)(y + 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

std::string EncodeJpeg(int width, int height, const JpegRowSource& rows, int quality, bool fittedTables,
                       const std::function<void(int y)>& rowsTaken) {
  std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
  Job job{width, height, quality, fittedTables, &rows, &rowsTaken, row.data()};
  ErrorJump error{};
  const bool done = Compress(job, error);
  std::string bytes;
  if (done) bytes.assign(reinterpret_cast<const char*>(job.out), job.outSize);
  // The output buffer is released on both paths, before any throw; std::free does nothing when it
  // stayed null.
  std::free(job.out);
  if (!done) throw std::runtime_error(error.text);
  return bytes;
}

}  // namespace w2xc
