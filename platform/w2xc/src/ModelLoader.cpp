/*
 * Turns a model file's JSON text into a checked Model and caches loaded models by path. JsonCursor
 * walks the text once, front to back. ParseLayer reads one layer object with it into a RawLayer,
 * CheckLayer turns that into a ConvLayer or throws, and ParseModel chains the layers and adds
 * their Winograd weights. Every failure throws ConvertError naming the file, with a byte offset
 * for syntax errors or a layer number counted from 1 for shape errors. LoadModelFile hands back
 * the cached model while the file's size and modification time are unchanged.
 */
#include "ModelLoader.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

#include "Errors.h"
#include "Winograd.h"

namespace w2xc {
namespace {

// A forward-only reader over the JSON text. Only what a model file needs is
// materialised (numbers and number arrays); everything else is skipped.
class JsonCursor {
 public:
  // `name` is held by reference, so the string must outlive the cursor; ParseModel's caller owns
  // it.
  JsonCursor(std::string_view text, const std::string& name)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), name_(name) {}

  [[noreturn]] void Fail(const std::string& what) const {
    std::ostringstream s;
    // The offset counts bytes from the start of the text to the point where reading stopped.
    s << "malformed model file '" << name_ << "': " << what << " at byte " << (p_ - begin_);
    throw ConvertError(s.str());
  }

  // Only the four whitespace characters JSON allows are skipped.
  void SkipSpace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  bool AtEnd() {
    SkipSpace();
    return p_ == end_;
  }
  // Steps past `c` only when it is the next non-space character; otherwise the position stays, so
  // callers can test for optional commas and closing brackets.
  bool Consume(char c) {
    SkipSpace();
    if (p_ < end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Consume(c)) Fail(std::string("expected '") + c + "'");
  }

  // Key texts of a model are plain; escapes are stepped over, not decoded.
  std::string_view String() {
    // A backslash also steps over the character after it, so an escaped quote does not end the
    // string. The view points into the text and lives as long as it does.
    Expect('"');
    const char* start = p_;
    while (p_ < end_ && *p_ != '"') {
      if (*p_ == '\\') ++p_;
      ++p_;
    }
    if (p_ >= end_) Fail("unterminated string");
    std::string_view s(start, p_ - start);
    ++p_;
    return s;
  }

  template <typename T>
  T Number() {
    SkipSpace();
    T value{};
    const char* start = p_;
    // A leading '+' is not JSON, so it is refused before from_chars reads the value.
    if (p_ < end_ && *p_ == '+') Fail("expected a number");
    auto [next, ec] = std::from_chars(p_, end_, value);
    if (ec == std::errc::result_out_of_range) Fail("number out of range");
    if (ec != std::errc() || next == start) Fail("expected a number");
    // from_chars also reads "nan" and "inf", which are not JSON.
    if (!std::isfinite(value)) Fail("expected a finite number");
    // The position moves only once the value is accepted, so an error offset points at the start
    // of the bad number.
    p_ = next;
    return value;
  }

  int Integer() {
    // Read as a double so that forms like 3.0 or 3e0 pass; 3.5 fails the whole-number test.
    double v = Number<double>();
    if (v != static_cast<int>(v)) Fail("expected a whole number");
    return static_cast<int>(v);
  }

  void SkipValue(int depth = 0) {
    // The depth bound keeps the recursion over skipped values from running deep on heavily nested
    // input.
    if (depth > 64) Fail("nesting too deep");
    SkipSpace();
    if (p_ >= end_) Fail("unexpected end of file");
    char c = *p_;
    if (c == '{') {
      ++p_;
      if (Consume('}')) return;
      do {
        String();
        Expect(':');
        SkipValue(depth + 1);
      } while (Consume(','));
      Expect('}');
    } else if (c == '[') {
      ++p_;
      if (Consume(']')) return;
      do SkipValue(depth + 1);
      while (Consume(','));
      Expect(']');
    } else if (c == '"') {
      String();
    } else if (Word("true") || Word("false") || Word("null")) {
    } else {
      // Anything else must be a number, so a stray character fails here with "expected a number".
      Number<double>();
    }
  }

  // A rectangular nested array of numbers, flattened; dims[i] receives the
  // length at depth i (-1 until seen).
  void Tensor(size_t depth, std::vector<int>& dims, std::vector<float>& out) {
    // The size of `dims` fixes the nesting: a four-entry dims reads four levels of arrays with
    // numbers at the innermost, appended to `out` in row-major order.
    Expect('[');
    int n = 0;
    if (!Consume(']')) {
      do {
        if (depth + 1 < dims.size())
          Tensor(depth + 1, dims, out);
        else
          out.push_back(Number<float>());
        ++n;
      } while (Consume(','));
      Expect(']');
    }
    // Every array at a given depth must match the length of the first one finished there:
    // [[1,2],[3]] sets depth 1 to 2, then fails on the 1. An empty array records 0.
    if (dims[depth] < 0)
      dims[depth] = n;
    else if (dims[depth] != n)
      Fail("ragged array");
  }

 private:
  bool Word(std::string_view w) {
    // Compares only when enough bytes remain, so a short tail is never read past its end.
    if (static_cast<size_t>(end_ - p_) >= w.size() && std::string_view(p_, w.size()) == w) {
      p_ += w.size();
      return true;
    }
    return false;
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  const std::string& name_;
};

struct RawLayer {
  // Optional fields tell an absent key from a given one; the defaults of kW, kH, dW, dH, padW and
  // padH are applied in CheckLayer.
  std::optional<int> inputs, outputs, kW, kH, dW, dH, padW, padH;
  // -1 per depth until the tensor is read: four levels for the weight, one for the bias.
  std::vector<int> weightDims{-1, -1, -1, -1};
  std::vector<int> biasDims{-1};
  ConvLayer layer;
  bool hasWeight = false, hasBias = false;
};

RawLayer ParseLayer(JsonCursor& c) {
  RawLayer r;
  c.Expect('{');
  if (c.Consume('}')) return r;
  do {
    std::string_view key = c.String();
    c.Expect(':');
    // A repeated key overwrites the earlier value. A repeated weight or bias keeps the first one's
    // dims, so a repeat with a different shape fails as ragged.
    if (key == "nInputPlane") r.inputs = c.Integer();
    else if (key == "nOutputPlane") r.outputs = c.Integer();
    else if (key == "kW") r.kW = c.Integer();
    else if (key == "kH") r.kH = c.Integer();
    else if (key == "dW") r.dW = c.Integer();
    else if (key == "dH") r.dH = c.Integer();
    else if (key == "padW") r.padW = c.Integer();
    else if (key == "padH") r.padH = c.Integer();
    else if (key == "weight") {
      r.layer.weight.clear();
      r.layer.weight.reserve(128 * 128 * 9);
      c.Tensor(0, r.weightDims, r.layer.weight);
      r.hasWeight = true;
    } else if (key == "bias") {
      r.layer.bias.clear();
      c.Tensor(0, r.biasDims, r.layer.bias);
      r.hasBias = true;
    } else {
      // Unknown keys are skipped, whatever their value.
      c.SkipValue();
    }
  } while (c.Consume(','));
  c.Expect('}');
  return r;
}

[[noreturn]] void ShapeError(const std::string& name, size_t index, const std::string& what) {
  std::ostringstream s;
  // Layers are numbered from 1 in messages.
  s << "model file '" << name << "': layer " << index + 1 << " " << what;
  throw ConvertError(s.str());
}

ConvLayer CheckLayer(RawLayer r, const std::string& name, size_t i) {
  // An empty layer object {} fails here.
  if (!r.inputs || !r.outputs || !r.hasWeight || !r.hasBias)
    ShapeError(name, i, "lacks nInputPlane, nOutputPlane, weight or bias");
  if (*r.inputs <= 0 || *r.outputs <= 0) ShapeError(name, i, "has no planes");
  // A missing kernel size, stride or padding counts as 3, 1 and 0.
  if (r.kW.value_or(3) != 3 || r.kH.value_or(3) != 3) ShapeError(name, i, "is not a 3x3 convolution");
  if (r.dW.value_or(1) != 1 || r.dH.value_or(1) != 1) ShapeError(name, i, "has a stride other than 1");
  if (r.padW.value_or(0) != 0 || r.padH.value_or(0) != 0) ShapeError(name, i, "is padded");
  // Row-major [outputs][inputs][3][3], the order Tensor filled the weights in. An empty weight
  // array yields dims [0, -1, -1, -1] and fails here.
  std::vector<int> want{*r.outputs, *r.inputs, 3, 3};
  if (r.weightDims != want) {
    std::ostringstream s;
    s << "has a weight of shape [" << r.weightDims[0] << "][" << r.weightDims[1] << "]["
      << r.weightDims[2] << "][" << r.weightDims[3] << "], expected [" << want[0] << "]["
      << want[1] << "][3][3]";
    ShapeError(name, i, s.str());
  }
  if (r.biasDims[0] != *r.outputs) ShapeError(name, i, "has a bias that does not match nOutputPlane");
  r.layer.inputs = *r.inputs;
  r.layer.outputs = *r.outputs;
  return std::move(r.layer);
}

}  // namespace

ModelPtr ParseModel(std::string_view text, const std::string& name) {
  JsonCursor c(text, name);
  auto model = std::make_shared<Model>();
  c.Expect('[');
  if (!c.Consume(']')) {
    // Each layer is checked as soon as it is read, so a bad layer fails before the rest of the
    // file is parsed.
    do model->layers.push_back(CheckLayer(ParseLayer(c), name, model->layers.size()));
    while (c.Consume(','));
    c.Expect(']');
  }
  // Only whitespace may follow the array.
  if (!c.AtEnd()) c.Fail("text after the layer array");
  if (model->layers.empty())
    throw ConvertError("model file '" + name + "' has no layers");

  // The layers must chain from RGB to RGB.
  const auto& layers = model->layers;
  if (layers.front().inputs != 3) ShapeError(name, 0, "does not take 3 input planes (RGB)");
  for (size_t i = 1; i < layers.size(); ++i) {
    // In the message, "layer i" is the previous layer counted from 1.
    if (layers[i].inputs != layers[i - 1].outputs)
      ShapeError(name, i,
                 "takes " + std::to_string(layers[i].inputs) + " input planes but layer " +
                     std::to_string(i) + " gives " + std::to_string(layers[i - 1].outputs));
  }
  if (layers.back().outputs != 3)
    ShapeError(name, layers.size() - 1, "does not give 3 output planes (RGB)");
  // Transformed once here, so the model cache keeps them too.
  for (ConvLayer& l : model->layers)
    if (WinogradShapeSupported(l.inputs, l.outputs))
      l.winograd = TransformWinogradWeights(l.weight, l.inputs, l.outputs);
  return model;
}

ModelPtr LoadModelFile(const std::string& path) {
  struct Entry {
    off_t size;
    timespec mtime;
    ModelPtr model;
  };
  static std::mutex mutex;
  static std::map<std::string, Entry> cache;

  struct stat st{};
  // Anything but a regular file, such as a directory, is reported as not found.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    throw ConvertError("model file '" + path + "' not found");
  {
    std::lock_guard lock(mutex);
    auto it = cache.find(path);
    // A hit needs the same size and the same modification time to the nanosecond. The lock is held
    // only for the lookup.
    if (it != cache.end() && it->second.size == st.st_size &&
        it->second.mtime.tv_sec == st.st_mtim.tv_sec && it->second.mtime.tv_nsec == st.st_mtim.tv_nsec)
      return it->second.model;
  }

  // Reading and parsing run without the lock, so other threads keep loading. Two threads that miss
  // the same path at once both parse it, and the later store stands.
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (in) {
    text.resize(static_cast<size_t>(st.st_size));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Cut to what was actually read, in case the file shrank after stat.
    text.resize(static_cast<size_t>(in.gcount()));
  }
  // A short read that hit end of file passes; any other read failure throws.
  if (!in && !in.eof()) throw ConvertError("model file '" + path + "' cannot be read");
  ModelPtr model = ParseModel(text, path);

  std::lock_guard lock(mutex);
  // Keyed by the stat taken before reading.
  cache[path] = Entry{st.st_size, st.st_mtim, model};
  return model;
}

}  // namespace w2xc
