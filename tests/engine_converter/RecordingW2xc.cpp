/*
 * Implements the w2xconv C functions by appending each call, with its integers, reals, texts and
 * write parameters, to a global list and answering from a global Script. Reset replaces the script
 * and clears the list and the counters, so it runs before each scenario. Calls and CallNames then
 * show what the code under test asked for. The init functions count handles up and fini counts
 * them down; strerror and free do the same for error texts, so a test can check both were
 * released.
 */
#include "RecordingW2xc.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

namespace recording_w2xc {
namespace {

Script g_script;
std::vector<Call> g_calls;
int g_liveHandles = 0;
int g_liveTexts = 0;

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

W2XConv* MakeHandle() {
  // With initFails set it returns null without counting a handle. Otherwise the handle copies its
  // rate, filter time and tta mode from the script, and target_processor points into g_script's
  // processor list.
  if (g_script.initFails) return nullptr;
  auto* conv = new W2XConv();
  conv->log_level = 3;
  conv->flops = g_script.flops;
  conv->filter_sec = g_script.filterSeconds;
  conv->target_processor = g_script.processors.data();
  conv->tta_mode = g_script.tta;
  ++g_liveHandles;
  return conv;
}

}  // namespace

// The counters are zeroed even while handles are alive, so a later balance check covers only calls
// made after this Reset.
void Reset(const Script& script) {
  g_script = script;
  g_calls.clear();
  g_liveHandles = 0;
  g_liveTexts = 0;
}

const std::vector<Call>& Calls() { return g_calls; }

std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  for (const Call& call : g_calls) names.push_back(call.name);
  return names;
}

int LiveHandles() { return g_liveHandles; }
int LiveTexts() { return g_liveTexts; }

}  // namespace recording_w2xc

using namespace recording_w2xc;

extern "C" {

const W2XConvProcessor* w2xconv_get_processor_list(unsigned int* count) {
  g_calls.push_back({"get_processor_list", {}, {}, {}, {}});
  *count = static_cast<unsigned int>(g_script.processors.size());
  return g_script.processors.data();
}

W2XConv* w2xconv_init_with_tta(int gpu_mode, int nJob, int log_level, int tta) {
  g_calls.push_back({"init_with_tta", {gpu_mode, nJob, log_level, tta}, {}, {}, {}});
  return MakeHandle();
}

W2XConv* w2xconv_init_with_processor_and_tta(int processor_idx, int nJob, int log_level, int tta) {
  g_calls.push_back({"init_with_processor_and_tta", {processor_idx, nJob, log_level, tta}, {}, {}, {}});
  return MakeHandle();
}

int w2xconv_load_model(int noise_level, W2XConv* conv, const wchar_t* model_dir) {
  g_calls.push_back({"load_model", {noise_level}, {}, {model_dir}, {}});
  return g_script.loadResult;
}

int w2xconv_convert_file(W2XConv* conv, const wchar_t* dst_path, const wchar_t* src_path,
                         int noise_level, double scale, int block_size, const int* write_params) {
  Call call{"convert_file", {noise_level, block_size}, {scale}, {dst_path, src_path}, {}};
  if (write_params) call.writeParams.assign(write_params, write_params + 6);
  g_calls.push_back(call);
  const std::wstring& failing = g_script.failingSource;
  // Without a failing name every call gives convertResult. With one, sources ending in it give 1
  // and all others give 0.
  const int result =
      failing.empty() ? g_script.convertResult : std::wstring_view(src_path).ends_with(failing) ? 1 : 0;
  // Only a success writes, and only when the script asks. Narrow cuts each character to a char, so
  // the path must be ASCII.
  if (result == 0 && g_script.writeOutput) std::ofstream(Narrow(dst_path)) << "picture";
  return result;
}

// This call is not recorded and does not depend on the handle.
int w2xconv_last_write_errno(W2XConv*) { return g_script.writeErrno; }

char* w2xconv_strerror(W2XConv* conv) {
  g_calls.push_back({"strerror", {}, {}, {}, {}});
  ++g_liveTexts;
  // The copy is heap memory that the caller must pass to w2xconv_free for the count to return to
  // zero.
  return strdup(g_script.errorText.c_str());
}

void w2xconv_free(void* p) {
  g_calls.push_back({"free", {}, {}, {}, {}});
  --g_liveTexts;
  std::free(p);
}

void w2xconv_fini(W2XConv* conv) {
  g_calls.push_back({"fini", {}, {}, {}, {}});
  --g_liveHandles;
  delete conv;
}

}  // extern "C"
