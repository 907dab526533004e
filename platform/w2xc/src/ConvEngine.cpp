#include "ConvEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <oneapi/dnnl/dnnl.hpp>
#include <vector>

#include "ConvFewOutputs.h"
#include "Errors.h"

namespace w2xc {
namespace {

using dnnl::memory;
using Tag = memory::format_tag;
using DT = memory::data_type;

// Output planes below which the last layer runs on our own kernel.
constexpr int kFewOutputs = 8;

struct AlignedFree {
  void operator()(void* p) const { std::free(p); }
};

// A growable 64-byte aligned work buffer.
class Buffer {
 public:
  void* Reserve(size_t bytes) {
    if (bytes > size_) {
      data_.reset(std::aligned_alloc(64, (bytes + 63) / 64 * 64));
      if (!data_) throw ConvertError("out of memory for the network's work buffers");
      size_ = bytes;
    }
    return data_.get();
  }
  void* Get() const { return data_.get(); }

 private:
  std::unique_ptr<void, AlignedFree> data_;
  size_t size_ = 0;
};

struct Step {
  memory::desc src, dst, scratchpad;
  dnnl::convolution_forward conv;
  memory weights;  // in the convolution's layout
};

// The primitives for one tile shape.
struct Plan {
  std::vector<Step> steps;
  double flops = 0;
};

}  // namespace

struct ConvEngine::Impl {
  ModelPtr model;
  dnnl::engine engine{dnnl::engine::kind::cpu, 0};
  dnnl::stream stream{engine};
  std::vector<memory> userWeights, biases;
  // Weights reordered once per layer and layout, shared by every tile shape.
  std::vector<std::vector<memory>> layoutWeights;
  std::map<std::pair<int, int>, std::unique_ptr<Plan>> plans;
  Buffer ping, pong, scratch;
  // Layers run by the library; a last layer with few outputs runs on our own kernel.
  size_t libraryLayers = 0;
  std::vector<float> lastWeights;

  explicit Impl(ModelPtr m) : model(std::move(m)) {
    const ConvLayer& last = model->layers.back();
    libraryLayers = model->layers.size();
    if (last.outputs < kFewOutputs) {
      --libraryLayers;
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

  Plan& PlanFor(int inW, int inH) {
    auto& slot = plans[{inW, inH}];
    if (slot) return *slot;
    auto plan = std::make_unique<Plan>();
    const auto& layers = model->layers;
    size_t actBytes = 0, scratchBytes = 0;
    for (size_t i = 0; i < libraryLayers; ++i) {
      const ConvLayer& l = layers[i];
      const memory::dim h = inH - 2 * static_cast<int>(i), w = inW - 2 * static_cast<int>(i);
      // Interleaved planes (nhwc) throughout: the layout the library's brgemm
      // kernels run fastest on, so no reorders between layers or tiles.
      memory::desc src({1, l.inputs, h, w}, DT::f32, Tag::nhwc);
      memory::desc dst({1, l.outputs, h - 2, w - 2}, DT::f32, Tag::nhwc);
      memory::desc wd({l.outputs, l.inputs, 3, 3}, DT::f32, Tag::any);
      dnnl::convolution_forward::desc cd(dnnl::prop_kind::forward_inference, dnnl::algorithm::convolution_direct,
                                         src, wd, biases[i].get_desc(), dst, {1, 1}, {0, 0}, {0, 0});
      dnnl::primitive_attr attr;
      attr.set_scratchpad_mode(dnnl::scratchpad_mode::user);
      if (i + 1 < layers.size()) {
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
      plan->flops += Model::LayerFlopsPerPixel(l) * static_cast<double>((h - 2) * (w - 2));
      actBytes = std::max({actBytes, src.get_size(), dst.get_size()});
      scratchBytes = std::max(scratchBytes, s.scratchpad.get_size());
      plan->steps.push_back(std::move(s));
    }
    if (libraryLayers < layers.size()) {
      const ConvLayer& l = layers.back();
      const double pixels = double(inH - 2 * static_cast<int>(layers.size())) * (inW - 2 * static_cast<int>(layers.size()));
      plan->flops += Model::LayerFlopsPerPixel(l) * pixels;
    }
    ping.Reserve(actBytes);
    pong.Reserve(actBytes);
    scratch.Reserve(std::max<size_t>(scratchBytes, 64));
    slot = std::move(plan);
    return *slot;
  }
};

ConvEngine::ConvEngine(ModelPtr model) : impl_(std::make_unique<Impl>(std::move(model))) {}
ConvEngine::~ConvEngine() = default;

double ConvEngine::Run(const float* in, int inW, int inH, float* out) {
  Impl& m = *impl_;
  const int c = m.model->Context();
  if (inW <= 2 * c || inH <= 2 * c) throw ConvertError("tile smaller than the network's context");
  try {
    Plan& plan = m.PlanFor(inW, inH);
    // Activations alternate between the two work buffers.
    void* bufs[2] = {m.ping.Get(), m.pong.Get()};
    const void* cur = in;
    for (size_t i = 0; i < plan.steps.size(); ++i) {
      Step& s = plan.steps[i];
      void* dstPtr = i + 1 == m.model->layers.size() ? static_cast<void*>(out) : bufs[i % 2];
      memory src(s.src, m.engine, const_cast<void*>(cur)), dst(s.dst, m.engine, dstPtr);
      memory pad(s.scratchpad, m.engine, m.scratch.Get());
      s.conv.execute(m.stream, {{DNNL_ARG_SRC, src},
                                {DNNL_ARG_WEIGHTS, s.weights},
                                {DNNL_ARG_BIAS, m.biases[i]},
                                {DNNL_ARG_DST, dst},
                                {DNNL_ARG_SCRATCHPAD, pad}});
      cur = dstPtr;
    }
    m.stream.wait();
    if (m.libraryLayers < m.model->layers.size()) {
      const ConvLayer& l = m.model->layers.back();
      const int last = static_cast<int>(m.libraryLayers);
      ConvolveFewOutputs(static_cast<const float*>(cur), inW - 2 * last, inH - 2 * last, l.inputs,
                         m.lastWeights.data(), l.bias.data(), l.outputs, out);
    }
    return plan.flops;
  } catch (const dnnl::error& e) {
    throw ConvertError(std::string("the convolution engine failed: ") + e.what());
  }
}

}  // namespace w2xc
