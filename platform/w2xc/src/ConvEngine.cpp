/*
 * Runs the layer chain of one padded tile. Impl holds every layer's weights and biases as library
 * memory and caches one Plan per tile width, height and Winograd grid phase. Run looks up the
 * plan, grows four shared work buffers to the plan's sizes, and copies the first layer's crop out
 * of the input when there is one. It then runs the steps in order, alternating between two
 * buffers, with the last layer writing straight into out. Library errors become ConvertError.
 */
#include "ConvEngine.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <oneapi/dnnl/dnnl.hpp>
#include <utility>
#include <vector>

#include "ConvFewOutputs.h"
#include "Errors.h"
#include "Winograd.h"

namespace w2xc {
namespace {

using dnnl::memory;
using Tag = memory::format_tag;
using DT = memory::data_type;

// Output planes below which the last layer runs on our own kernel.
constexpr int kFewOutputs = 8;

// Memory from std::aligned_alloc has to go back through std::free, not delete.
struct AlignedFree {
  void operator()(void* p) const { std::free(p); }
};

// A growable 64-byte aligned work buffer.
class Buffer {
 public:
  // Only grows: a smaller request returns the block already held, so the buffer settles at the
  // largest size asked for. The allocation is rounded up to a multiple of the 64-byte alignment,
  // while size_ keeps the requested bytes. Old contents are not kept on growth.
  void* Reserve(size_t bytes) {
    if (bytes > size_) {
      data_.reset(std::aligned_alloc(64, (bytes + 63) / 64 * 64));
      if (!data_) throw ConvertError("out of memory for the network's work buffers");
      size_ = bytes;
    }
    return data_.get();
  }
  void* Get() const { return data_.get(); }
  void Release() {
    data_.reset();
    size_ = 0;
  }

 private:
  std::unique_ptr<void, AlignedFree> data_;
  size_t size_ = 0;
};

// Which code runs a layer: a library convolution, Winograd blocks, or the few-output kernel.
enum class Kind { kLibrary, kWinograd, kFewOutputs };

struct Step {
  Kind kind = Kind::kLibrary;
  int inW = 0, inH = 0;
  // Run by the library.
  memory::desc src, dst, scratchpad;
  dnnl::convolution_forward conv;
  memory weights;  // in the convolution's layout
  // Winograd blocks.
  int blocksW = 0, blocksH = 0;
  // The part of the Winograd output to write out: its offset inside the computed area and the size
  // of the next layer's needed area.
  Window keep;
};

// What one tile shape and grid position runs.
struct Plan {
  // The part of the tile's input the first layer reads (all of it unless
  // Winograd blocks need less than the widest context).
  int cropX = 0, cropY = 0, cropW = 0, cropH = 0;
  // True when the first layer reads only part of the padded tile; Run then copies that part into
  // the cropped buffer first.
  bool crop = false;
  std::vector<Step> steps;
  double flops = 0;
  // Work buffer sizes.
  size_t actBytes = 0, scratchBytes = 64, cropBytes = 0;
};

}  // namespace

struct ConvEngine::Impl {
  ModelPtr model;
  // A reference, so the caller keeps the geometry alive for the engine's life.
  const LayerGeometry& geometry;
  dnnl::engine engine{dnnl::engine::kind::cpu, 0};
  dnnl::stream stream{engine};
  std::vector<memory> userWeights, biases;
  // Weights reordered once per layer and layout, shared by every tile shape.
  std::vector<std::vector<memory>> layoutWeights;
  // Keyed by tile width, height and the grid position of its first output.
  std::map<std::array<int, 4>, std::unique_ptr<Plan>> plans;
  Buffer ping, pong, scratch, cropped;
  // A last layer with few outputs runs on our own kernel.
  bool fewOutputsLast = false;
  std::vector<float> lastWeights;

  // Copies each layer's weights (oihw) and bias into library memory once. A last layer with under
  // kFewOutputs planes also gets weights arranged for the few-output kernel. layoutWeights is
  // sized per layer so that WeightsFor can index it.
  Impl(ModelPtr m, const LayerGeometry& g) : model(std::move(m)), geometry(g) {
    const ConvLayer& last = model->layers.back();
    if (last.outputs < kFewOutputs) {
      fewOutputsLast = true;
      lastWeights = ArrangeFewOutputWeights(last.weight, last.inputs, last.outputs);
    }
    for (const ConvLayer& l : model->layers) {
      memory w({{l.outputs, l.inputs, 3, 3}, DT::f32, Tag::oihw}, engine);
      std::memcpy(w.get_data_handle(), l.weight.data(), l.weight.size() * sizeof(float));
      memory b({{l.outputs}, DT::f32, Tag::x}, engine);
      std::memcpy(b.get_data_handle(), l.bias.data(), l.bias.size() * sizeof(float));
      userWeights.push_back(w);
      biases.push_back(b);
    }
    layoutWeights.resize(model->layers.size());
  }

  // Hands back the loaded weights when the layout matches, else a cached reorder. Otherwise it
  // reorders once and waits on the stream so the copy is complete before it is cached and shared.
  memory WeightsFor(size_t layer, const memory::desc& want) {
    if (want == userWeights[layer].get_desc()) return userWeights[layer];
    for (const memory& m : layoutWeights[layer])
      if (m.get_desc() == want) return m;
    memory m(want, engine);
    dnnl::reorder(userWeights[layer], m).execute(stream, userWeights[layer], m);
    stream.wait();
    layoutWeights[layer].push_back(m);
    return m;
  }

  Step LibraryStep(size_t i, int inW, int inH) {
    const ConvLayer& l = model->layers[i];
    // Interleaved planes (nhwc) throughout: the layout the library's brgemm
    // kernels run fastest on, so no reorders between layers or tiles.
    memory::desc src({1, l.inputs, inH, inW}, DT::f32, Tag::nhwc);
    // A valid convolution with no padding, so each axis loses two: a 34 x 34 input gives a 32 x 32
    // output.
    memory::desc dst({1, l.outputs, inH - 2, inW - 2}, DT::f32, Tag::nhwc);
    // Tag::any lets the library choose the weight layout; WeightsFor then supplies weights in that
    // layout.
    memory::desc wd({l.outputs, l.inputs, 3, 3}, DT::f32, Tag::any);
    dnnl::convolution_forward::desc cd(dnnl::prop_kind::forward_inference, dnnl::algorithm::convolution_direct, src,
                                       wd, biases[i].get_desc(), dst, {1, 1}, {0, 0}, {0, 0});
    dnnl::primitive_attr attr;
    // The scratchpad comes from Run's shared scratch buffer, sized to the largest pad in the plan.
    attr.set_scratchpad_mode(dnnl::scratchpad_mode::user);
    // Every layer but the last gets the activation fused in; the last layer's output stays linear.
    if (i + 1 < model->layers.size()) {
      dnnl::post_ops ops;
      ops.append_eltwise(1.0f, dnnl::algorithm::eltwise_relu, 0.1f, 0.0f);  // LeakyReLU 0.1
      attr.set_post_ops(ops);
    }
    dnnl::convolution_forward::primitive_desc pd(cd, attr, engine);
    Step s;
    s.src = src;
    s.dst = dst;
    s.scratchpad = pd.scratchpad_desc();
    s.conv = dnnl::convolution_forward(pd);
    s.weights = WeightsFor(i, pd.weights_desc());
    return s;
  }

  Plan& PlanFor(int w, int h, int originX, int originY) {
    constexpr int kGrid = kWinogradBlock;
    // The grid phase is the origin modulo the block, made non-negative: with a block of g, an
    // origin of -1 gives (-1 % g + g) % g = g - 1. Plans are keyed by phase, so tiles with the
    // same shape and phase share one plan.
    const int phaseX = ((originX % kGrid) + kGrid) % kGrid, phaseY = ((originY % kGrid) + kGrid) % kGrid;
    auto& slot = plans[{w, h, phaseX, phaseY}];
    if (slot) return *slot;
    auto plan = std::make_unique<Plan>();
    const auto& layers = model->layers;
    const AxisLayout ax = geometry.Axis(w, phaseX), ay = geometry.Axis(h, phaseY);
    const int c = geometry.Context();
    // needed[0] is measured from the tile's first output; adding the context c moves it into input
    // coordinates. A range with lo = -c and length w + 2c is the whole input, and crop stays
    // false.
    plan->cropX = ax.needed[0].lo + c;
    plan->cropY = ay.needed[0].lo + c;
    plan->cropW = ax.needed[0].Length();
    plan->cropH = ay.needed[0].Length();
    plan->crop = plan->cropX != 0 || plan->cropY != 0 || plan->cropW != w + 2 * c || plan->cropH != h + 2 * c;
    for (size_t i = 0; i < layers.size(); ++i) {
      const ConvLayer& l = layers[i];
      const int inW = ax.needed[i].Length(), inH = ay.needed[i].Length();
      const int outW = ax.needed[i + 1].Length(), outH = ay.needed[i + 1].Length();
      Step s;
      if (i + 1 == layers.size() && fewOutputsLast) {
        s.kind = Kind::kFewOutputs;
      } else if (geometry.Winograd(i)) {
        s.kind = Kind::kWinograd;
        // The computed area is counted in whole blocks.
        s.blocksW = ax.computed[i].Length() / kWinogradBlock;
        s.blocksH = ay.computed[i].Length() / kWinogradBlock;
        s.keep = {ax.needed[i + 1].lo - ax.computed[i].lo, ay.needed[i + 1].lo - ay.computed[i].lo, outW, outH};
      } else {
        s = LibraryStep(i, inW, inH);
        // Starts at 64 and grows to the largest library scratchpad, so one buffer serves every
        // step.
        plan->scratchBytes = std::max(plan->scratchBytes, s.scratchpad.get_size());
      }
      s.inW = inW;
      s.inH = inH;
      // Counted as the direct form over the computed area, whichever kind runs the layer.
      plan->flops += Model::LayerFlopsPerPixel(l) * ax.computed[i].Length() * ay.computed[i].Length();
      // The largest layer output, so ping or pong can each hold any layer's result.
      plan->actBytes = std::max(plan->actBytes, sizeof(float) * l.outputs * outW * outH);
      plan->steps.push_back(std::move(s));
    }
    // Three floats per crop pixel. It stays 0 without a crop, and Reserve then allocates nothing.
    if (plan->crop) plan->cropBytes = sizeof(float) * 3 * plan->cropW * plan->cropH;
    slot = std::move(plan);
    return *slot;
  }
};

ConvEngine::ConvEngine(ModelPtr model, const LayerGeometry& geometry)
    : impl_(std::make_unique<Impl>(std::move(model), geometry)) {}
ConvEngine::~ConvEngine() = default;

// Plans, primitives and reordered weights are kept; only the four work buffers are freed.
void ConvEngine::ReleaseBuffers() {
  impl_->ping.Release();
  impl_->pong.Release();
  impl_->scratch.Release();
  impl_->cropped.Release();
}

double ConvEngine::Run(const float* in, int w, int h, int originX, int originY, float* out) {
  Impl& m = *impl_;
  if (w <= 0 || h <= 0) throw ConvertError("tile smaller than the network's context");
  try {
    Plan& plan = m.PlanFor(w, h, originX, originY);
    m.ping.Reserve(plan.actBytes);
    m.pong.Reserve(plan.actBytes);
    m.scratch.Reserve(plan.scratchBytes);
    m.cropped.Reserve(plan.cropBytes);
    const auto& layers = m.model->layers;
    const float* cur = in;
    if (plan.crop) {
      const int inW = w + 2 * m.geometry.Context();
      auto* dst = static_cast<float*>(m.cropped.Get());
      // Copies the crop row by row. The source stride is the full padded width, the destination
      // stride the crop width.
      for (int y = 0; y < plan.cropH; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * plan.cropW * 3,
                    in + (static_cast<size_t>(plan.cropY + y) * inW + plan.cropX) * 3, sizeof(float) * 3 * plan.cropW);
      cur = dst;
    }
    // Activations alternate between the two work buffers.
    void* bufs[2] = {m.ping.Get(), m.pong.Get()};
    for (size_t i = 0; i < plan.steps.size(); ++i) {
      Step& s = plan.steps[i];
      const ConvLayer& l = layers[i];
      const bool last = i + 1 == layers.size();
      void* dstPtr = last ? static_cast<void*>(out) : bufs[i % 2];
      switch (s.kind) {
        case Kind::kLibrary: {
          // Memory objects wrap the existing pointers each run; the const_cast is there because
          // library memory takes a non-const handle.
          memory src(s.src, m.engine, const_cast<float*>(cur)), dst(s.dst, m.engine, dstPtr);
          memory pad(s.scratchpad, m.engine, m.scratch.Get());
          s.conv.execute(m.stream, {{DNNL_ARG_SRC, src},
                                    {DNNL_ARG_WEIGHTS, s.weights},
                                    {DNNL_ARG_BIAS, m.biases[i]},
                                    {DNNL_ARG_DST, dst},
                                    {DNNL_ARG_SCRATCHPAD, pad}});
          break;
        }
        case Kind::kWinograd:
          // These kernels run outside the stream, so earlier library steps must finish before
          // their output is read.
          m.stream.wait();
          WinogradConvolve(cur, s.blocksW, s.blocksH, l.inputs, l.winograd.data(), l.bias.data(), l.outputs, !last,
                           s.keep, static_cast<float*>(dstPtr));
          break;
        case Kind::kFewOutputs:
          m.stream.wait();
          ConvolveFewOutputs(cur, s.inW, s.inH, l.inputs, m.lastWeights.data(), l.bias.data(), l.outputs, out);
          break;
      }
      cur = static_cast<const float*>(dstPtr);
    }
    // Waits in case the last step was a library convolution still in the stream.
    m.stream.wait();
    return plan.flops;
  } catch (const dnnl::error& e) {
    throw ConvertError(std::string("the convolution engine failed: ") + e.what());
  }
}

}  // namespace w2xc
