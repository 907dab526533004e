// An owned, growable buffer of wide characters that always holds one
// zero-terminated text. A failed allocation keeps the old buffer.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

class CBufferDynamic {
 public:
  static constexpr int32_t kInitialCapacity = 260;

  CBufferDynamic();
  virtual ~CBufferDynamic();
  CBufferDynamic(const CBufferDynamic&) = delete;
  CBufferDynamic& operator=(const CBufferDynamic&) = delete;

  // Replaces the buffer by an empty one of n characters; null (and nothing
  // changed) when memory runs out.
  virtual wchar_t* Alloc(int32_t n);
  // Room for a text of n characters, keeping the text; capacity doubles.
  // Null (and nothing changed) when memory runs out.
  wchar_t* Grow(int32_t n);
  wchar_t* GetBuffer() { return m_buffer; }
  const wchar_t* GetBuffer() const { return m_buffer; }
  int32_t GetCapacity() const { return m_capacity; }
  int32_t GetCapacityBytes() const { return m_capacity * static_cast<int32_t>(sizeof(wchar_t)); }
  int32_t GetMaxLength() const { return m_capacity - 1; }
  wchar_t* Reset(int32_t n);
  // Returns the capacity before the call, or -1 when memory runs out.
  int32_t Reserve(int32_t n);

  // Returns false (text emptied, buffer kept) when formatting or the
  // allocation fails.
  bool Format(const wchar_t* format, ...);
  bool FormatV(const wchar_t* format, va_list args);

 private:
  wchar_t* m_buffer;
  int32_t m_capacity;
  int32_t m_allocated;  // real size of m_buffer, which the recorded capacity may undercut
};
