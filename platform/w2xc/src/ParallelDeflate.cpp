/*
 * Splits a buffer into bands, compresses each band on an OpenMP thread as raw deflate primed with
 * the preceding 32 KB, and stitches the results into one zlib stream. Every band but the last ends
 * in a sync flush, so the bands' bit streams join on byte boundaries; the last band finishes the
 * stream. The first piece keeps two bytes free for the zlib header and the last piece keeps four
 * for the Adler-32. That checksum is written once the per-band checksums are combined in order.
 */
#include "ParallelDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <stdexcept>

namespace w2xc {
namespace {

constexpr size_t kWindow = 32 * 1024;

// The two bytes in front of the stream: deflate with a 32 KB window, the
// level class zlib itself would write, no preset dictionary.
void ZlibHeader(unsigned char* out, int level) {
  // Example: level 6 gives class 2 and flg 128. 30720 + 128 = 30848 leaves 3 modulo 31, so 28 is
  // added and the header reads 0x78 0x9C.
  const unsigned levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  const unsigned cmf = 0x78;
  unsigned flg = levelClass << 6;
  // Makes cmf * 256 + flg a multiple of 31, as the zlib header check requires.
  flg += 31 - (cmf * 256 + flg) % 31;
  out[0] = static_cast<unsigned char>(cmf);
  out[1] = static_cast<unsigned char>(flg);
}

struct Band {
  size_t begin = 0, size = 0;
  uLong adler = 0;
  DeflatePiece out;
  const char* error = nullptr;
};

// Compresses one band into room for `head` bytes before and `tail` after it.
void CompressBand(const unsigned char* data, Band& band, int level, bool last, size_t head, size_t tail) {
  z_stream zs{};
  // Negative window bits make deflate write a raw stream with no header or checksum of its own.
  if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) {
    // Errors are kept in the band rather than thrown, since an exception must not leave the OpenMP
    // loop.
    band.error = "the compressor could not start";
    return;
  }
  // The bound covers a finished stream; a sync flush ends in a few bytes more.
  const size_t room = deflateBound(&zs, static_cast<uLong>(band.size)) + 16;
  try {
    band.out.bytes = std::make_unique_for_overwrite<unsigned char[]>(head + room + tail);
  } catch (const std::bad_alloc&) {
    deflateEnd(&zs);
    band.error = "out of memory for the compressed picture";
    return;
  }
  const size_t dict = std::min(band.begin, kWindow);
  int rc = Z_OK;
  // The dictionary is the input just before the band, so matches can reach back into the previous
  // band.
  if (dict > 0) rc = deflateSetDictionary(&zs, data + band.begin - dict, static_cast<uInt>(dict));
  zs.next_in = const_cast<unsigned char*>(data + band.begin);
  zs.avail_in = static_cast<uInt>(band.size);
  zs.next_out = band.out.bytes.get() + head;
  zs.avail_out = static_cast<uInt>(room);
  if (rc == Z_OK) rc = deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
  // A sync flush is complete only when all input is taken and output room remains.
  const bool done = last ? rc == Z_STREAM_END : rc == Z_OK && zs.avail_in == 0 && zs.avail_out > 0;
  band.out.size = head + zs.total_out + tail;
  deflateEnd(&zs);
  if (!done) band.error = "the compressor failed";
  // Each band's Adler-32 starts from 1; the caller combines them.
  band.adler = adler32(1, data + band.begin, static_cast<uInt>(band.size));
}

}  // namespace

std::vector<DeflatePiece> DeflateInBands(const unsigned char* data, size_t size, int level, int threads,
                                         BandSizes sizes) {
  threads = std::max(threads, 1);
  const size_t perThread = (size + threads - 1) / static_cast<size_t>(threads);
  // Example: 10 MB on 8 threads gives 1.25 MB per thread, cut to 1 MB, so there are ten bands. 100
  // KB on 4 threads is raised to a single 128 KB band.
  const size_t bandBytes = std::max<size_t>({std::min(perThread, sizes.most), sizes.least, 1});
  // Empty input still gets one band of size 0, which finishes an empty stream.
  const size_t count = std::max<size_t>((size + bandBytes - 1) / bandBytes, 1);
  std::vector<Band> bands(count);
  for (size_t i = 0; i < count; ++i) {
    bands[i].begin = i * bandBytes;
    bands[i].size = std::min(bandBytes, size - std::min(size, bands[i].begin));
  }
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
  for (size_t i = 0; i < count; ++i)
    CompressBand(data, bands[i], level, i + 1 == count, i == 0 ? 2 : 0, i + 1 == count ? 4 : 0);

  // Combined in band order, each with its band's length.
  uLong adler = bands[0].adler;
  for (size_t i = 1; i < count; ++i)
    adler = adler32_combine(adler, bands[i].adler, static_cast<z_off_t>(bands[i].size));
  std::vector<DeflatePiece> pieces;
  pieces.reserve(count);
  for (Band& band : bands) {
    // The first failing band's text is thrown, after all threads have finished.
    if (band.error) throw std::runtime_error(band.error);
    pieces.push_back(std::move(band.out));
  }
  ZlibHeader(pieces.front().bytes.get(), level);
  unsigned char* tail = pieces.back().bytes.get() + pieces.back().size - 4;
  // The Adler-32 is stored big-endian.
  for (int k = 0; k < 4; ++k) tail[k] = static_cast<unsigned char>(adler >> (24 - 8 * k));
  return pieces;
}

}  // namespace w2xc
