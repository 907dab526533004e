/*
 * Keeps a growable wide-character buffer whose usable capacity (m_capacity) may be smaller than
 * the block really held (m_allocated). Reset and Alloc swap in a fresh empty block. Grow doubles
 * the capacity and reallocates only once it passes m_allocated. Reserve sets the capacity
 * outright. FormatV writes a formatted text and replaces the block only when the text does not
 * fit.
 */
#include "foundation/BufferDynamic.h"

#include <climits>
#include <cstdlib>
#include <cwchar>

#include "win32/format.h"

namespace {

wchar_t* NewEmpty(int32_t n) {
  auto* p = static_cast<wchar_t*>(std::malloc(static_cast<size_t>(n) * sizeof(wchar_t)));
  if (p) p[0] = L'\0';
  return p;
}

}  // namespace

CBufferDynamic::CBufferDynamic()
    : m_buffer(NewEmpty(kInitialCapacity)), m_capacity(kInitialCapacity), m_allocated(kInitialCapacity) {
  if (!m_buffer) std::abort();  // nothing sensible can run without 1 KB
}

CBufferDynamic::~CBufferDynamic() { std::free(m_buffer); }

wchar_t* CBufferDynamic::Alloc(int32_t n) { return Reset(n); }

wchar_t* CBufferDynamic::Reset(int32_t n) {
  if (n < 1) n = 1;  // always room for the terminator
  wchar_t* fresh = NewEmpty(n);
  if (!fresh) return nullptr;
  std::free(m_buffer);
  m_buffer = fresh;
  m_capacity = m_allocated = n;
  return m_buffer;
}

wchar_t* CBufferDynamic::Grow(int32_t n) {
  if (n <= m_capacity - 1) return m_buffer;
  // Doubles from the current capacity until it exceeds n. For example, capacity 8 and n 20 go to
  // 16, then 32. A capacity of 0 starts from 1.
  int64_t cap = m_capacity > 0 ? m_capacity : 1;
  while (cap <= n) cap *= 2;
  if (cap > INT32_MAX) return nullptr;
  // Inside the block already held, only the capacity rises. Past it, realloc keeps the contents.
  if (cap <= m_allocated) {
    m_capacity = static_cast<int32_t>(cap);
    return m_buffer;
  }
  auto* p = static_cast<wchar_t*>(std::realloc(m_buffer, static_cast<size_t>(cap) * sizeof(wchar_t)));
  if (!p) return nullptr;
  m_buffer = p;
  m_capacity = m_allocated = static_cast<int32_t>(cap);
  return m_buffer;
}

int32_t CBufferDynamic::Reserve(int32_t n) {
  int32_t before = m_capacity;
  if (n < 1) n = 1;
  if (n > m_capacity - 1) {
    if (!Reset(n)) return -1;
  }
  m_capacity = n;  // may undercut the real size, which is kept
  return before;
}

bool CBufferDynamic::FormatV(const wchar_t* format, va_list args) {
  std::wstring text;
  bool formatted = format && WideFormatTo(text, format, args) >= 0;  // as FormatWideV
  int64_t need = static_cast<int64_t>(text.size()) + 1;
  // The fresh block is exactly need long, and the old contents are dropped because the whole text
  // is rewritten.
  if (need > m_capacity - 1) {
    wchar_t* fresh = need <= INT32_MAX ? NewEmpty(static_cast<int32_t>(need)) : nullptr;
    if (!fresh) {
      m_buffer[0] = L'\0';
      return false;
    }
    std::free(m_buffer);
    m_buffer = fresh;
    m_allocated = static_cast<int32_t>(need);
  }
  m_capacity = static_cast<int32_t>(need);
  std::wmemcpy(m_buffer, text.c_str(), text.size() + 1);
  // The text is stored even when formatting failed; the return value only reports that.
  return formatted;
}

bool CBufferDynamic::Format(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = FormatV(format, args);
  va_end(args);
  return ok;
}
