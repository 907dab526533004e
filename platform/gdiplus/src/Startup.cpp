/*
 * Counts library startups so that IsGdiplusStarted is true between a startup and its matching
 * shutdown, and initializes the picture library once per process.
 */
#include <Magick++.h>

#include <atomic>
#include <mutex>

#include "gdiplus/GdiplusTypes.h"

namespace Gdiplus {

const GUID FrameDimensionTime = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
const GUID FrameDimensionPage = {0x7462dc86, 0x6180, 0x4c7e, {0x8e, 0x3f, 0xee, 0x73, 0x33, 0xa7, 0xa4, 0x83}};
const GUID FrameDimensionResolution = {0x84236f7b, 0x3bd3, 0x428f, {0x8d, 0xab, 0x4e, 0xa1, 0x43, 0x9c, 0xa3, 0x15}};

namespace {

std::atomic<int> g_starts{0};
std::atomic<ULONG_PTR> g_nextToken{1};

}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
  if (!token || !input) return InvalidParameter;
  if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
  // However many startups there are, Magick is initialized only once.
  static std::once_flag magick;
  std::call_once(magick, [] { Magick::InitializeMagick(nullptr); });
  if (output) *output = GdiplusStartupOutput();
  *token = g_nextToken++;
  ++g_starts;
  return Ok;
}

void GdiplusShutdown(ULONG_PTR token) {
  // The picture library itself stays loaded: others in the process use it too.
  if (!token) return;
  // Any nonzero token takes one off the count, and the retry loop keeps the count from going below
  // zero when threads race.
  int n = g_starts.load();
  while (n > 0 && !g_starts.compare_exchange_weak(n, n - 1)) {
  }
}

bool IsGdiplusStarted() { return g_starts.load() > 0; }

}  // namespace Gdiplus
