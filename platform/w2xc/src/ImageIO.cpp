#include "ImageIO.h"

#include <omp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Magick++.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>
#include <type_traits>

#include "BmpEncoder.h"
#include "Errors.h"
#include "JpegEncoder.h"
#include "PngEncoder.h"
#include "WebpEncoder.h"
#include "atomicfile/WriteFileAtomically.h"
#include "pictureformat/PictureDecode.h"
#include "pictureformat/PictureFormat.h"

namespace w2xc {
namespace {

void InitMagick() {
  static std::once_flag once;
  std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

std::string ReadBytes(const std::string& path) {
  struct stat st{};
  if (stat(path.c_str(), &st) != 0)
    throw ConvertError("cannot read picture '" + path + "': " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw ConvertError("cannot read picture '" + path + "': not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ConvertError("cannot read picture '" + path + "': " + std::strerror(errno));
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (bytes.empty()) throw ConvertError("cannot read picture '" + path + "': the file is empty");
  return bytes;
}

void WriteFileAtomically(const std::string& path, const void* data, size_t size) {
  const atomicfile::WriteResult result = atomicfile::WriteFileAtomically(path, data, size);
  if (!result.Failed()) return;
  std::string text = "cannot write '" + path + "': " + std::strerror(result.error);
  if (result.inFolder) {
    const size_t slash = path.rfind('/');
    text += " (in folder '" + (slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash)) + "')";
  }
  throw WriteError(text, result.error);
}

[[noreturn]] void Unreadable(const std::string& path, const std::string& reason) {
  throw ConvertError("cannot read picture '" + path + "': " + reason);
}

// A side limit as an int, kept far from overflow when pictures double.
int SideLimit(MagickCore::MagickSizeType limit) {
  constexpr MagickCore::MagickSizeType kCeiling = 1 << 20;
  return static_cast<int>(std::min(limit, kCeiling));
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

Picture ReadPicture(const std::string& path) {
  InitMagick();
  std::string bytes = ReadBytes(path);
  try {
    Magick::Image image;
    image.subRange(1);  // the first frame of an animation
    const Magick::Blob blob(bytes.data(), bytes.size());
    bytes = std::string();
    try {
      pictureformat::DecodeEnlargeablePicture(image, blob, path);
    } catch (const std::runtime_error& e) {
      Unreadable(path, e.what());
    }
    image.quiet(true);
    const auto space = image.colorSpace();
    if (space != Magick::sRGBColorspace && space != Magick::RGBColorspace &&
        space != Magick::GRAYColorspace)
      image.colorSpace(Magick::sRGBColorspace);
    Picture pic;
    pic.rgb.width = static_cast<int>(image.columns());
    pic.rgb.height = static_cast<int>(image.rows());
    if (pic.rgb.width <= 0 || pic.rgb.height <= 0) Unreadable(path, "it has no pixels");
    pic.bitDepth = image.depth() > 8 ? 16 : 8;
    const size_t count = static_cast<size_t>(pic.rgb.width) * pic.rgb.height;
    pic.rgb.px.resize(count * 3);
    image.write(0, 0, image.columns(), image.rows(), "RGB", Magick::FloatPixel, pic.rgb.px.data());
    if (image.matte()) {
      pic.alpha.resize(count);
      image.write(0, 0, image.columns(), image.rows(), "A", Magick::FloatPixel, pic.alpha.data());
    }
    return pic;
  } catch (const Magick::Exception& e) {
    Unreadable(path, pictureformat::NameFileInLibraryText(e.what(), path));
  }
}

int LargestPictureWidth() {
  InitMagick();
  return SideLimit(MagickCore::GetMagickResourceLimit(MagickCore::WidthResource));
}

int LargestPictureHeight() {
  InitMagick();
  return SideLimit(MagickCore::GetMagickResourceLimit(MagickCore::HeightResource));
}

void CheckDestination(const std::string& dst, const std::string& src) {
  struct stat target{};
  if (stat(dst.c_str(), &target) != 0) return;  // nothing there yet
  struct stat source{};
  if (stat(src.c_str(), &source) == 0 && source.st_dev == target.st_dev && source.st_ino == target.st_ino)
    throw ConvertError("cannot write '" + dst + "': it is the source picture");
  // No write permission for anyone counts as read-only even for a user whom
  // the system would let write (root).
  if (S_ISREG(target.st_mode) && ((target.st_mode & 0222) == 0 || access(dst.c_str(), W_OK) != 0))
    throw ConvertError("cannot write '" + dst + "': the file is read-only");
}

std::string FormatForPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const std::string ext =
      dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : Lower(path.substr(dot + 1));
  if (ext == "jpg" || ext == "jpeg") return "JPEG";
  if (ext == "png") return "PNG";
  if (ext == "bmp") return "BMP";
  if (ext == "webp") return "WEBP";
  throw ConvertError("cannot write '" + path + "': unknown output extension '" + ext +
                     "' (jpg, jpeg, png, bmp and webp are written)");
}

// The compression level of PNG results unless asked otherwise (the picture
// library's own default).
constexpr int kPngLevel = 7;

// A stored 16-bit value as the picture library's PNG writing makes it 8-bit:
// it drops the low bits (its general conversion rounds instead), so the same
// here keeps the files' pixels as they were.
static_assert(MAGICKCORE_QUANTUM_DEPTH == 16 && std::is_same_v<MagickCore::Quantum, uint16_t>,
              "stored values are 16-bit integers");
unsigned char To8Bits(unsigned value) { return static_cast<unsigned char>(value / 257); }

// Row `values` (16-bit) as a PNG row of `bitDepth` bits per value; `alpha`
// says every fourth value is an opacity, stored inverted.
void PngRow(const uint16_t* values, size_t count, int bitDepth, bool alpha, unsigned char* row) {
  for (size_t i = 0; i < count; ++i) {
    const unsigned v = alpha && i % 4 == 3 ? 65535u - values[i] : values[i];
    if (bitDepth == 16) {
      row[2 * i] = static_cast<unsigned char>(v >> 8);
      row[2 * i + 1] = static_cast<unsigned char>(v);
    } else {
      // The 8-bit alpha is made from the stored opacity.
      row[i] = alpha && i % 4 == 3 ? static_cast<unsigned char>(255 - To8Bits(values[i])) : To8Bits(values[i]);
    }
  }
}

// A stored value as the picture library makes it 8-bit for JPEG and BMP
// files: rounded to the nearest.
unsigned char Rounded8Bits(unsigned value) {
  return static_cast<unsigned char>(((value + 128) - ((value + 128) >> 8)) >> 8);
}

// Whether the picture library fits the Huffman tables of a JPEG file to a
// width x height picture of its own: when its memory policy leaves room for
// the encoder's copy of the coefficients beside what it holds, its copy of
// the picture included when that is held in memory.
bool LibraryFitsHuffmanTables(int width, int height) {
  using MagickCore::MagickSizeType;
  const MagickSizeType pixels = static_cast<MagickSizeType>(width) * height;
  const MagickSizeType limit = MagickCore::GetMagickResourceLimit(MagickCore::MemoryResource);
  const MagickSizeType held = MagickCore::GetMagickResource(MagickCore::MemoryResource);
  const MagickSizeType picture = pixels * sizeof(MagickCore::PixelPacket);
  const MagickSizeType used = held + (held + picture <= limit ? picture : 0);
  return used <= limit && pixels * 3 <= limit - used;
}

// The picture library's JPEG quality when none is asked for.
constexpr int kLibraryJpegQuality = 92;

// The quality of lossy WebP results unless asked otherwise (the encoder's own
// default, which the picture library also used).
constexpr int kLibraryWebpQuality = 75;

// A WebP file at the asked quality: 0..100 lossy, above 100 lossless.
std::string EncodeWebpFile(const WebpShape& shape, const WebpRowSource& rows, const std::function<void(int y)>& taken,
                           const WriteOptions& options) {
  if (options.webpQuality > 100) return EncodeLosslessWebp(shape, rows, taken);
  const int quality = options.webpQuality < 0 ? kLibraryWebpQuality : options.webpQuality;
  return EncodeLossyWebp(shape, rows, quality, taken);
}

// Rows the picture library takes at a time.
constexpr int kBandRows = 64;

// Pixels in a mapping of their own, so that the rows the picture library has
// taken go back to the system at once (freed heap memory may stay with the
// process), and memory stays at about one copy of the picture.
class QuantumRows {
 public:
  QuantumRows(int width, int height) : rowValues_(static_cast<size_t>(width) * 3) {
    bytes_ = rowValues_ * height * sizeof(MagickCore::Quantum);
    if (bytes_ == 0) return;
    void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw ConvertError("out of memory for the result picture");
    base_ = static_cast<char*>(p);
  }
  ~QuantumRows() {
    if (base_) munmap(base_ + released_, bytes_ - released_);
  }
  QuantumRows(const QuantumRows&) = delete;
  QuantumRows& operator=(const QuantumRows&) = delete;

  MagickCore::Quantum* Row(int y) const {
    return reinterpret_cast<MagickCore::Quantum*>(base_) + static_cast<size_t>(y) * rowValues_;
  }
  // Gives back the whole pages of the rows above `y`.
  void ReleaseAbove(int y) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t end = static_cast<size_t>(y) * rowValues_ * sizeof(MagickCore::Quantum) / page * page;
    if (end <= released_) return;
    munmap(base_ + released_, end - released_);
    released_ = end;
  }

 private:
  size_t rowValues_;
  size_t bytes_ = 0;
  size_t released_ = 0;
  char* base_ = nullptr;
};

// A picture of the size whose pixels are not touched yet: they take memory
// only as they are written (a filled canvas would take it all at once).
Magick::Image Blank(int width, int height) {
  MagickCore::Image* raw = MagickCore::AcquireImage(nullptr);
  if (!raw) throw std::bad_alloc();
  if (!MagickCore::SetImageExtent(raw, static_cast<size_t>(width), static_cast<size_t>(height))) {
    const std::string reason = raw->exception.reason ? raw->exception.reason : "no room for the pixels";
    MagickCore::DestroyImage(raw);
    throw ConvertError("cannot hold the result picture: " + reason);
  }
  return Magick::Image(raw);
}

struct OutputPicture::Impl {
  int width = 0, height = 0;
  // The pixels as the picture library stores them, until it takes them.
  std::unique_ptr<QuantumRows> rows;
  Magick::Image image;

  // The picture library gets the picture once, from one thread: its
  // per-thread pixel views allow fewer threads than may fill the tiles. Its
  // pixels grow as our rows go.
  Magick::Image& HandOver() {
    using MagickCore::Quantum;  // OpaqueOpacity expands to it
    if (!rows) return image;
    try {
      image = Blank(width, height);
      image.quiet(true);
      image.type(Magick::TrueColorType);
      image.modifyImage();
      Magick::Pixels view(image);
      for (int y0 = 0; y0 < height; y0 += kBandRows) {
        const int count = std::min(kBandRows, height - y0);
        Magick::PixelPacket* px = view.set(0, y0, width, count);
        const Quantum* q = rows->Row(y0);
        for (size_t i = 0, n = static_cast<size_t>(width) * count; i < n; ++i, q += 3) {
          px[i].red = q[0];
          px[i].green = q[1];
          px[i].blue = q[2];
          px[i].opacity = OpaqueOpacity;
        }
        view.sync();
        rows->ReleaseAbove(y0 + count);
      }
    } catch (const Magick::Exception& e) {
      throw ConvertError(std::string("cannot hold the result picture: ") + e.what());
    }
    rows.reset();
    return image;
  }

  // Straight from our rows while the picture library has not taken them,
  // else from the library's pixels (after resizing or adding alpha).
  std::string EncodePng(int level, int bitDepth) {
    const int threads = omp_get_max_threads();
    if (rows) {
      const size_t values = static_cast<size_t>(width) * 3;
      const QuantumRows& source = *rows;
      return w2xc::EncodePng(
          {width, height, 3, bitDepth},
          [&](int y, unsigned char* row) { PngRow(source.Row(y), values, bitDepth, false, row); }, level, threads,
          [this] { rows.reset(); });
    }
    const bool alpha = image.matte();
    const PngShape shape{static_cast<int>(image.columns()), static_cast<int>(image.rows()), alpha ? 4 : 3,
                         bitDepth};
    const size_t rowValues = static_cast<size_t>(shape.width) * shape.channels;
    const size_t rowBytes = static_cast<size_t>(shape.width) * shape.BytesPerPixel();
    std::vector<unsigned char> pixels(rowBytes * shape.height);
    std::vector<uint16_t> band(rowValues * kBandRows);
    for (int y0 = 0; y0 < shape.height; y0 += kBandRows) {
      const int count = std::min(kBandRows, shape.height - y0);
      // Opacity as stored, which the alpha is made from.
      image.write(0, y0, shape.width, count, alpha ? "RGBO" : "RGB", Magick::ShortPixel, band.data());
      for (int r = 0; r < count; ++r)
        PngRow(band.data() + rowValues * r, rowValues, bitDepth, alpha, pixels.data() + rowBytes * (y0 + r));
    }
    // The picture library's copy goes before compressing.
    image = Magick::Image();
    return w2xc::EncodePng(shape, pixels.data(), level, threads);
  }

  // JPEG, BMP and WebP files straight from our rows, 8-bit as the picture
  // library makes them, without its copy of the picture (8 bytes a pixel)
  // beside the encoder's memory; the rows go back as the encoder takes them.
  std::string EncodeFromRows(const std::string& format, const WriteOptions& options) {
    const size_t values = static_cast<size_t>(width) * 3;
    const QuantumRows& source = *rows;
    auto row = [&](int y, unsigned char* out) {
      const MagickCore::Quantum* q = source.Row(y);
      for (size_t i = 0; i < values; ++i) out[i] = Rounded8Bits(q[i]);
    };
    auto taken = [this](int y) { rows->ReleaseAbove(y); };
    std::string bytes;
    if (format == "JPEG") {
      const int quality = options.jpegQuality > 0 ? std::min(options.jpegQuality, 100) : kLibraryJpegQuality;
      bytes = EncodeJpeg(width, height, row, quality, LibraryFitsHuffmanTables(width, height), taken);
    } else if (format == "WEBP") {
      bytes = EncodeWebpFile({width, height, 3}, row, taken, options);
    } else {
      bytes = EncodeBmp(width, height, row, taken);
    }
    rows.reset();
    return bytes;
  }

  // WebP files of the picture library's pixels (after resizing or adding
  // alpha), which go once the encoder has them.
  std::string EncodeWebpInLibrary(const WriteOptions& options) {
    const WebpShape shape{static_cast<int>(image.columns()), static_cast<int>(image.rows()), image.matte() ? 4 : 3};
    std::string bytes = EncodeWebpFile(
        shape,
        [&](int y, unsigned char* out) {
          image.write(0, y, shape.width, 1, shape.channels == 4 ? "RGBA" : "RGB", Magick::CharPixel, out);
        },
        [&](int y) {
          if (y == shape.height) image = Magick::Image();
        },
        options);
    image = Magick::Image();
    return bytes;
  }

  // JPEG and BMP files of a picture the library holds, by its own writers.
  std::string EncodeInLibrary(const std::string& format, const WriteOptions& options) {
    image.magick(format);
    image.depth(8);
    if (format == "JPEG" && options.jpegQuality >= 0)
      image.quality(static_cast<size_t>(std::min(options.jpegQuality, 100)));
    Magick::Blob blob;
    image.write(&blob);
    return std::string(static_cast<const char*>(blob.data()), blob.length());
  }

  // The file's bytes in `format` (a FormatForPath name).
  std::string Encode(const std::string& format, const WriteOptions& options) {
    if (format == "PNG") {
      const int level = options.pngCompression >= 0 ? std::min(options.pngCompression, 9) : kPngLevel;
      return EncodePng(level, options.pngBitDepth == 16 ? 16 : 8);
    }
    if (rows) return EncodeFromRows(format, options);
    return format == "WEBP" ? EncodeWebpInLibrary(options) : EncodeInLibrary(format, options);
  }
};

OutputPicture::OutputPicture(int width, int height) : impl_(std::make_unique<Impl>()) {
  InitMagick();
  impl_->width = width;
  impl_->height = height;
  impl_->rows = std::make_unique<QuantumRows>(width, height);
}

OutputPicture::~OutputPicture() = default;

void OutputPicture::Put(int x, int y, int w, int h, const float* rgb) {
  using MagickCore::Quantum;  // QuantumRange expands to it
  for (int r = 0; r < h; ++r) {
    Quantum* px = impl_->rows->Row(y + r) + static_cast<size_t>(x) * 3;
    for (int i = 0; i < w * 3; ++i) px[i] = static_cast<Quantum>(*rgb++ * QuantumRange + 0.5f);
  }
}

void OutputPicture::Resize(int width, int height) {
  // At its size already, the picture stays in our rows for writing.
  if (impl_->rows && impl_->width == width && impl_->height == height) return;
  Magick::Image& image = impl_->HandOver();
  if (static_cast<int>(image.columns()) == width && static_cast<int>(image.rows()) == height) return;
  try {
    Magick::Geometry size(width, height);
    size.aspect(true);
    image.filterType(Magick::LanczosFilter);
    image.resize(size);
  } catch (const Magick::Exception& e) {
    throw ConvertError(std::string("cannot resize the result picture: ") + e.what());
  }
}

void OutputPicture::SetAlpha(const std::vector<float>& alpha, int srcWidth, int srcHeight) {
  using MagickCore::Quantum;  // QuantumRange expands to it
  Magick::Image& image = impl_->HandOver();
  const size_t width = image.columns(), height = image.rows();
  try {
    Magick::Image plane;
    plane.read(srcWidth, srcHeight, "R", Magick::FloatPixel, alpha.data());
    if (plane.columns() != width || plane.rows() != height) {
      Magick::Geometry size(width, height);
      size.aspect(true);
      plane.filterType(Magick::LanczosFilter);
      plane.resize(size);
    }
    std::vector<float> resized(width);
    image.type(Magick::TrueColorMatteType);  // else the encoders drop the alpha
    image.matte(true);
    Magick::Pixels view(image);
    for (size_t y = 0; y < height; ++y) {
      plane.write(0, y, width, 1, "R", Magick::FloatPixel, resized.data());
      Magick::PixelPacket* px = view.get(0, y, width, 1);
      for (size_t x = 0; x < width; ++x)
        px[x].opacity = static_cast<Quantum>((1.0f - std::clamp(resized[x], 0.0f, 1.0f)) * QuantumRange + 0.5f);
      view.sync();
    }
  } catch (const Magick::Exception& e) {
    throw ConvertError(std::string("cannot attach the alpha channel: ") + e.what());
  }
}

void OutputPicture::Write(const std::string& path, const WriteOptions& options) {
  const std::string format = FormatForPath(path);
  std::string bytes;
  try {
    bytes = impl_->Encode(format, options);
  } catch (const ConvertError&) {
    throw;
  } catch (const Magick::Exception& e) {
    throw ConvertError("cannot write '" + path + "': " + e.what());
  } catch (const std::runtime_error& e) {
    throw ConvertError("cannot write '" + path + "': " + e.what());
  }
  if (bytes.empty()) throw ConvertError("cannot write '" + path + "': the encoder gave no data");
  WriteFileAtomically(path, bytes.data(), bytes.size());
}

}  // namespace w2xc
