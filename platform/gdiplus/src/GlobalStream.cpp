/*
 * Memory blocks and a byte stream over one. Each block's address is its handle, and it is recorded
 * with its requested size in a map guarded by a mutex, so Free, Lock and Size turn away handles
 * they did not give out. A stream reads and writes only within the block size seen when it was
 * made. When the stream owns the block, its last Release frees it.
 */
#include "gdiplus/GlobalStream.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// Sizes of the live blocks, so that a stray handle is told apart from a block.
std::mutex g_blocksLock;
std::unordered_map<void*, size_t>& Blocks() {
  static std::unordered_map<void*, size_t> blocks;
  return blocks;
}

class HGlobalStream final : public IStream {
 public:
  // The block size is read once here; later changes to the registry do not affect this stream.
  HGlobalStream(HGLOBAL mem, bool owns) : mem_(mem), size_(GlobalSize(mem)), owns_(owns) {}

  ULONG AddRef() override { return ++ref_; }
  ULONG Release() override {
    // The count starts at 1 for the creator, and the destructor is private, so Release is the only
    // way the stream is deleted.
    const ULONG left = --ref_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
    if (!buffer && count) return STG_E_INVALIDPOINTER;
    const size_t n = pos_ >= size_ ? 0 : std::min<size_t>(count, size_ - pos_);
    if (n) std::memcpy(buffer, static_cast<const char*>(mem_) + pos_, n);
    pos_ += n;
    if (read) *read = static_cast<ULONG>(n);
    // S_FALSE on a short read, which includes every read at or past the end.
    return n < count ? S_FALSE : S_OK;
  }
  HRESULT Write(const void* buffer, ULONG count, ULONG* written) override {
    if (!buffer && count) return STG_E_INVALIDPOINTER;
    const size_t n = pos_ >= size_ ? 0 : std::min<size_t>(count, size_ - pos_);
    if (n) std::memcpy(static_cast<char*>(mem_) + pos_, buffer, n);
    pos_ += n;
    if (written) *written = static_cast<ULONG>(n);
    return n < count ? STG_E_MEDIUMFULL : S_OK;
  }
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULONGLONG* newPosition) override {
    long long base;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<long long>(pos_); break;
      case STREAM_SEEK_END: base = static_cast<long long>(size_); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    // Example: size 10 with STREAM_SEEK_END and -3 gives 7. Seeking past the end is allowed, and
    // reads from there return nothing.
    const long long target = base + move.QuadPart;
    if (target < 0) return STG_E_INVALIDFUNCTION;
    pos_ = static_cast<size_t>(target);
    if (newPosition) *newPosition = pos_;
    return S_OK;
  }

 private:
  ~HGlobalStream() override {
    if (owns_) GlobalFree(mem_);
  }

  std::atomic<ULONG> ref_{1};
  HGLOBAL mem_;
  size_t size_;
  size_t pos_ = 0;
  bool owns_;
};

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  // One byte at least, so that every block has an address of its own.
  void* p = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  if (!p) return nullptr;
  std::lock_guard<std::mutex> lock(g_blocksLock);
  Blocks()[p] = bytes;
  return p;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  if (!mem) return nullptr;
  {
    std::lock_guard<std::mutex> lock(g_blocksLock);
    // A handle that is not in the map is returned unchanged and never passed to free.
    if (!Blocks().erase(mem)) return mem;
  }
  std::free(mem);
  return nullptr;
}

LPVOID GlobalLock(HGLOBAL mem) {
  if (!mem) return nullptr;
  std::lock_guard<std::mutex> lock(g_blocksLock);
  return Blocks().count(mem) ? mem : nullptr;
}

size_t GlobalSize(HGLOBAL mem) {
  if (!mem) return 0;
  std::lock_guard<std::mutex> lock(g_blocksLock);
  auto it = Blocks().find(mem);
  return it == Blocks().end() ? 0 : it->second;
}

HRESULT CreateStreamOnHGlobal(HGLOBAL mem, BOOL deleteOnRelease, IStream** stream) {
  if (!stream) return E_INVALIDARG;
  *stream = nullptr;
  if (!mem) {
    // The new block has size 0, so every write on this stream stops at once with STG_E_MEDIUMFULL.
    mem = GlobalAlloc(GMEM_FIXED, 0);
    if (!mem) return E_OUTOFMEMORY;
  }
  *stream = new HGlobalStream(mem, deleteOnRelease != FALSE);
  return S_OK;
}
