/*
 * Copy-on-write strings for wide and narrow characters. Each string points at its characters; a
 * Header with an atomic reference count, the length and the capacity sits just before them in the
 * same allocation. Copies share a block, and PrepareWrite gives a string a private block before
 * any change. A static block with count -1 stands for every empty string and is never freed or
 * written. Chars<T> supplies the width-specific compare, search, case and formatting calls; both
 * widths are instantiated at the end.
 */
#include "soui/SString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>
#include <string>

#include "win32/chars.h"
#include "win32/format.h"

namespace SOUI {

namespace {

// Character operations for the two widths.
template <class T>
struct Chars;

// Wide case changes go through ToLowerWide and ToUpperWide, and case-insensitive comparison goes
// through lstrcmpiW.
template <>
struct Chars<wchar_t> {
  static size_t Len(const wchar_t* s) { return std::wcslen(s); }
  static int Cmp(const wchar_t* a, const wchar_t* b) { return std::wcscmp(a, b); }
  static int CmpNoCase(const wchar_t* a, const wchar_t* b) { return lstrcmpiW(a, b); }
  static const wchar_t* Str(const wchar_t* h, const wchar_t* n) { return std::wcsstr(h, n); }
  static wchar_t Lower(wchar_t c) { return ToLowerWide(c); }
  static wchar_t Upper(wchar_t c) { return ToUpperWide(c); }
  static bool Space(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }
  static int FormatTo(std::wstring& out, const wchar_t* f, va_list a) { return WideFormatTo(out, f, a); }
};

template <>
struct Chars<char> {
  static size_t Len(const char* s) { return std::strlen(s); }
  static int Cmp(const char* a, const char* b) { return std::strcmp(a, b); }
  static int CmpNoCase(const char* a, const char* b) { return lstrcmpiA(a, b); }
  static const char* Str(const char* h, const char* n) { return std::strstr(h, n); }
  // Only ASCII letters: a byte of a multibyte character is left alone.
  static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
  static char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
  // Matches the C locale whitespace set: space, tab, newline, vertical tab, form feed and carriage
  // return.
  static bool Space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  // Text shorter than 512 characters is formatted once into small. Longer text is formatted again
  // into out, using the copied va_list because the first pass consumed a.
  static int FormatTo(std::string& out, const char* f, va_list a) {
    va_list again;
    va_copy(again, a);
    char small[512];
    // vsnprintf returns the length it needs. A negative result is passed back with out untouched.
    int n = std::vsnprintf(small, sizeof(small), f, a);
    if (n >= 0 && static_cast<size_t>(n) < sizeof(small)) {
      out.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
      out.resize(static_cast<size_t>(n));
      // n + 1 includes the terminator, which lands in the slot std::string keeps after its last
      // character.
      std::vsnprintf(out.data(), static_cast<size_t>(n) + 1, f, again);
    }
    va_end(again);
    return n;
  }
};

// The set is zero-terminated, and the terminator itself never matches.
template <class T>
bool Contains(const T* set, T c) {
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

}  // namespace

// The header sits directly before the characters; data() is the address just past it.
template <class T>
struct TStringT<T>::Header {
  // Apart from -1, the count is the number of strings sharing this block.
  std::atomic<int> refs;  // -1: the shared empty string, never freed
  int length;
  // Capacity excludes the terminator; each block holds capacity + 1 characters.
  int capacity;
  T* data() { return reinterpret_cast<T*>(this + 1); }
};

template <class T>
T* TStringT<T>::EmptyData() {
  struct Empty {
    Header h;
    T zero[1];
  };
  // Count -1 makes Release and the copy constructor leave this block alone.
  static Empty e = {{{-1}, 0, 0}, {0}};
  return e.h.data();
}

template <class T>
typename TStringT<T>::Header* TStringT<T>::header() const {
  return reinterpret_cast<Header*>(m_pszData) - 1;
}

template <class T>
void TStringT<T>::Release() {
  Header* h = header();
  // The empty block is skipped, and the last owner frees the block. Afterwards the string always
  // points at the empty block.
  if (h->refs.load(std::memory_order_relaxed) >= 0 && h->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
    std::free(h);
  m_pszData = EmptyData();
}

template <class T>
void TStringT<T>::PrepareWrite(int capacity) {
  Header* h = header();
  // Any count other than 1 counts as shared, including the empty block's -1, so the first write
  // always allocates.
  bool shared = h->refs.load(std::memory_order_acquire) != 1;
  if (!shared && h->capacity >= capacity) return;
  int length = h->length;
  int newCap = capacity;
  // An owned block at least doubles: a capacity-10 string needing 11 gets 20. A shared one gets
  // exactly what was asked.
  if (!shared && newCap < h->capacity * 2) newCap = h->capacity * 2;  // amortised appends
  // Never smaller than the current text, so the copy below fits.
  if (newCap < length) newCap = length;
  void* mem = std::malloc(sizeof(Header) + (static_cast<size_t>(newCap) + 1) * sizeof(T));
  if (!mem) throw std::bad_alloc();
  Header* n = new (mem) Header;
  n->refs.store(1, std::memory_order_relaxed);
  n->length = length;
  n->capacity = newCap;
  // length + 1 carries the terminator.
  std::memcpy(n->data(), m_pszData, (static_cast<size_t>(length) + 1) * sizeof(T));
  // The old block is released only after its text has been copied.
  Release();
  m_pszData = n->data();
}

template <class T>
void TStringT<T>::SetLength(int length) {
  // The caller must already have capacity for length; nothing is checked here.
  header()->length = length;
  m_pszData[length] = 0;
}

template <class T>
void TStringT<T>::Assign(const T* text, int length) {
  if (length <= 0 || !text) {
    Empty();
    return;
  }
  // Release or PrepareWrite could free a source inside our own block before it is read, so build a
  // separate string and move it in.
  if (text >= m_pszData && text <= m_pszData + GetLength()) {
    TStringT copy(text, length);  // the source lives in our own buffer
    *this = std::move(copy);
    return;
  }
  // Dropping a shared block first makes PrepareWrite allocate exactly length, without copying text
  // that is about to be overwritten.
  if (header()->refs.load(std::memory_order_acquire) != 1) Release();
  PrepareWrite(length);
  std::memcpy(m_pszData, text, static_cast<size_t>(length) * sizeof(T));
  SetLength(length);
}

template <class T>
TStringT<T>::TStringT() : m_pszData(EmptyData()) {}

template <class T>
TStringT<T>::TStringT(const TStringT& other) : m_pszData(other.m_pszData) {
  Header* h = header();
  // The copy shares the block; only counted blocks are incremented.
  if (h->refs.load(std::memory_order_relaxed) >= 0) h->refs.fetch_add(1, std::memory_order_relaxed);
}

template <class T>
TStringT<T>::TStringT(TStringT&& other) noexcept : m_pszData(other.m_pszData) {
  // The moved-from string is left empty, never null.
  other.m_pszData = EmptyData();
}

template <class T>
TStringT<T>::TStringT(const T* text) : m_pszData(EmptyData()) {
  if (text) Assign(text, static_cast<int>(Chars<T>::Len(text)));
}

template <class T>
TStringT<T>::TStringT(const T* text, int length) : m_pszData(EmptyData()) {
  Assign(text, length);
}

template <class T>
TStringT<T>::TStringT(T ch, int repeat) : m_pszData(EmptyData()) {
  if (repeat <= 0) return;
  PrepareWrite(repeat);
  for (int i = 0; i < repeat; ++i) m_pszData[i] = ch;
  SetLength(repeat);
}

template <class T>
TStringT<T>::~TStringT() {
  Release();
}

template <class T>
TStringT<T>& TStringT<T>::operator=(const TStringT& other) {
  if (this != &other) {
    // Copy-and-swap: the copy holds the new reference first, and its destructor releases the old
    // block.
    TStringT copy(other);
    std::swap(m_pszData, copy.m_pszData);
  }
  return *this;
}

template <class T>
TStringT<T>& TStringT<T>::operator=(TStringT&& other) noexcept {
  if (this != &other) {
    Release();
    m_pszData = other.m_pszData;
    other.m_pszData = EmptyData();
  }
  return *this;
}

template <class T>
TStringT<T>& TStringT<T>::operator=(const T* text) {
  if (!text) Empty();
  else Assign(text, static_cast<int>(Chars<T>::Len(text)));
  return *this;
}

template <class T>
TStringT<T>& TStringT<T>::operator=(T ch) {
  Assign(&ch, 1);
  return *this;
}

template <class T>
int TStringT<T>::GetLength() const {
  return header()->length;
}

template <class T>
void TStringT<T>::Empty() {
  Release();
}

template <class T>
void TStringT<T>::SetAt(int index, T ch) {
  // An out-of-range index is ignored.
  if (index < 0 || index >= GetLength()) return;
  // Makes the block private before writing a single character.
  PrepareWrite(GetLength());
  m_pszData[index] = ch;
}

template <class T>
T* TStringT<T>::GetBuffer(int minLength) {
  // Returns private, writable room for at least minLength characters plus the terminator, keeping
  // the current text; finish with ReleaseBuffer.
  PrepareWrite(minLength > GetLength() ? minLength : GetLength());
  return m_pszData;
}

template <class T>
T* TStringT<T>::GetBufferSetLength(int length) {
  if (length < 0) length = 0;
  GetBuffer(length);
  SetLength(length);
  return m_pszData;
}

template <class T>
void TStringT<T>::ReleaseBuffer(int newLength) {
  // A string still on the empty block was never given a buffer, so there is nothing to measure.
  if (header()->refs.load(std::memory_order_relaxed) < 0) return;  // nothing was handed out
  PrepareWrite(GetLength());  // never change a length that other copies share
  int cap = header()->capacity;
  // A negative length means measuring up to the first zero within capacity: with capacity 16 and
  // "abc" written, the length becomes 3.
  if (newLength < 0) {
    newLength = 0;
    while (newLength < cap && m_pszData[newLength]) ++newLength;
  }
  // Lengths beyond capacity are clamped.
  SetLength(newLength > cap ? cap : newLength);
}

template <class T>
TStringT<T>& TStringT<T>::Append(const T* text, int length) {
  if (!text) return *this;
  if (length < 0) length = static_cast<int>(Chars<T>::Len(text));
  if (length == 0) return *this;
  // The source is part of our own text, which PrepareWrite may move or free, so copy it first.
  if (text >= m_pszData && text <= m_pszData + GetLength()) {
    TStringT copy(text, length);
    // The copy lives outside our block, so the recursive call takes the normal path.
    return Append(copy.m_pszData, length);
  }
  int old = GetLength();
  PrepareWrite(old + length);
  std::memcpy(m_pszData + old, text, static_cast<size_t>(length) * sizeof(T));
  SetLength(old + length);
  return *this;
}

template <class T>
TStringT<T>& TStringT<T>::Append(const TStringT& text) {
  // The extra reference keeps text's block alive and forces PrepareWrite to allocate when it is
  // our own block.
  TStringT keep(text);  // appending a string to itself
  return Append(keep.m_pszData, keep.GetLength());
}

template <class T>
TStringT<T>& TStringT<T>::AppendChar(T ch) {
  return Append(&ch, 1);
}

template <class T>
int TStringT<T>::Compare(const T* text) const {
  // A null argument compares as an empty string.
  static const T kNone[1] = {0};
  return Chars<T>::Cmp(m_pszData, text ? text : kNone);
}

template <class T>
int TStringT<T>::CompareNoCase(const T* text) const {
  static const T kNone[1] = {0};
  return Chars<T>::CmpNoCase(m_pszData, text ? text : kNone);
}

template <class T>
int TStringT<T>::Insert(int index, T ch) {
  return Insert(index, TStringT(ch).c_str());
}

template <class T>
int TStringT<T>::Insert(int index, const T* text) {
  // index is clamped to [0, length], and the new length is returned: "abc" with "XY" at 1 gives
  // "aXYbc" and 5.
  int len = GetLength();
  if (index < 0) index = 0;
  if (index > len) index = len;
  if (!text || !*text) return len;
  // Copying first keeps text valid even if it points into our block, which PrepareWrite can
  // replace.
  TStringT ins(text);
  int n = ins.GetLength();
  PrepareWrite(len + n);
  // The tail moves right without its terminator; SetLength writes a new one.
  std::memmove(m_pszData + index + n, m_pszData + index, static_cast<size_t>(len - index) * sizeof(T));
  std::memcpy(m_pszData + index, ins.m_pszData, static_cast<size_t>(n) * sizeof(T));
  SetLength(len + n);
  return len + n;
}

template <class T>
int TStringT<T>::Delete(int index, int count) {
  int len = GetLength();
  if (index < 0) index = 0;
  if (count <= 0 || index >= len) return len;
  // Example: "hello" with Delete(3, 10) trims count to 2, leaving "hel" and returning 3.
  if (count > len - index) count = len - index;
  PrepareWrite(len);
  std::memmove(m_pszData + index, m_pszData + index + count,
               static_cast<size_t>(len - index - count) * sizeof(T));
  SetLength(len - count);
  return len - count;
}

template <class T>
int TStringT<T>::Remove(T ch) {
  int len = GetLength();
  // Returning early avoids unsharing when there is nothing to remove.
  if (Find(ch) < 0) return 0;
  PrepareWrite(len);
  int w = 0;
  // Compacts in place; w never passes r.
  for (int r = 0; r < len; ++r)
    if (m_pszData[r] != ch) m_pszData[w++] = m_pszData[r];
  SetLength(w);
  return len - w;
}

template <class T>
int TStringT<T>::Replace(T oldCh, T newCh) {
  if (oldCh == newCh || Find(oldCh) < 0) return 0;
  PrepareWrite(GetLength());
  int count = 0;
  for (int i = 0; i < GetLength(); ++i)
    if (m_pszData[i] == oldCh) {
      m_pszData[i] = newCh;
      ++count;
    }
  return count;
}

template <class T>
int TStringT<T>::Replace(const T* oldText, const T* newText) {
  if (!oldText || !*oldText) return 0;
  static const T kNone[1] = {0};
  if (!newText) newText = kNone;
  int oldLen = static_cast<int>(Chars<T>::Len(oldText));
  TStringT result;
  int count = 0, pos = 0;
  // Matches are non-overlapping, taken left to right: "aaa" with "aa" replaced by "b" gives "ba"
  // and a count of 1.
  for (int hit; (hit = Find(oldText, pos)) >= 0; pos = hit + oldLen, ++count) {
    result.Append(m_pszData + pos, hit - pos);
    result.Append(newText);
  }
  // With no match, the string stays untouched and shared.
  if (count == 0) return 0;
  result.Append(m_pszData + pos, GetLength() - pos);
  *this = std::move(result);
  return count;
}

template <class T>
int TStringT<T>::Find(T ch, int start) const {
  for (int i = start < 0 ? 0 : start; i < GetLength(); ++i)
    if (m_pszData[i] == ch) return i;
  return -1;
}

template <class T>
int TStringT<T>::Find(const T* text, int start) const {
  // start may equal the length; an empty needle returns start.
  if (!text || start < 0 || start > GetLength()) return -1;
  const T* hit = Chars<T>::Str(m_pszData + start, text);
  return hit ? static_cast<int>(hit - m_pszData) : -1;
}

template <class T>
int TStringT<T>::ReverseFind(T ch) const {
  for (int i = GetLength() - 1; i >= 0; --i)
    if (m_pszData[i] == ch) return i;
  return -1;
}

template <class T>
int TStringT<T>::FindOneOf(const T* chars) const {
  if (!chars) return -1;
  for (int i = 0; i < GetLength(); ++i)
    if (Contains(chars, m_pszData[i])) return i;
  return -1;
}

template <class T>
TStringT<T> TStringT<T>::Mid(int first) const {
  // A negative first is treated as 0, and the two-argument Mid clamps the rest.
  return Mid(first, GetLength() - (first < 0 ? 0 : first));
}

template <class T>
TStringT<T> TStringT<T>::Mid(int first, int count) const {
  int len = GetLength();
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first > len) first = len;
  if (count > len - first) count = len - first;
  // The whole string is returned as a shared copy instead of new storage.
  if (first == 0 && count == len) return *this;
  return TStringT(m_pszData + first, count);
}

template <class T>
TStringT<T> TStringT<T>::Left(int count) const {
  return Mid(0, count);
}

template <class T>
TStringT<T> TStringT<T>::Right(int count) const {
  if (count < 0) count = 0;
  int len = GetLength();
  // A count at or above the length returns the whole string.
  return count >= len ? *this : Mid(len - count, count);
}

template <class T>
TStringT<T> TStringT<T>::SpanIncluding(const T* chars) const {
  int i = 0;
  while (chars && i < GetLength() && Contains(chars, m_pszData[i])) ++i;
  return Left(i);
}

template <class T>
TStringT<T> TStringT<T>::SpanExcluding(const T* chars) const {
  // A null set yields the whole string.
  int i = 0;
  while (i < GetLength() && !(chars && Contains(chars, m_pszData[i]))) ++i;
  return Left(i);
}

template <class T>
TStringT<T>& TStringT<T>::MakeUpper() {
  if (IsEmpty()) return *this;
  PrepareWrite(GetLength());
  for (int i = 0; i < GetLength(); ++i) m_pszData[i] = Chars<T>::Upper(m_pszData[i]);
  return *this;
}

template <class T>
TStringT<T>& TStringT<T>::MakeLower() {
  if (IsEmpty()) return *this;
  PrepareWrite(GetLength());
  for (int i = 0; i < GetLength(); ++i) m_pszData[i] = Chars<T>::Lower(m_pszData[i]);
  return *this;
}

template <class T>
TStringT<T>& TStringT<T>::MakeReverse() {
  // Strings shorter than two characters are returned unchanged without unsharing.
  if (GetLength() < 2) return *this;
  PrepareWrite(GetLength());
  for (int i = 0, j = GetLength() - 1; i < j; ++i, --j) std::swap(m_pszData[i], m_pszData[j]);
  return *this;
}

template <class T>
bool TStringT<T>::TrimSet(const T* chars, bool left, bool right) {
  // A null set means whitespace as defined by Chars<T>::Space.
  auto trims = [chars](T c) { return chars ? Contains(chars, c) : Chars<T>::Space(c); };
  int len = GetLength();
  int b = 0, e = len;
  if (left)
    while (b < e && trims(m_pszData[b])) ++b;
  if (right)
    while (e > b && trims(m_pszData[e - 1])) --e;
  // Returns false with nothing trimmed, and without unsharing.
  if (b == 0 && e == len) return false;
  // Assign sees a source inside our own block and copies it before replacing the text.
  Assign(m_pszData + b, e - b);
  return true;
}

template <class T>
TStringT<T>& TStringT<T>::TrimLeft() { TrimSet(nullptr, true, false); return *this; }
template <class T>
TStringT<T>& TStringT<T>::TrimRight() { TrimSet(nullptr, false, true); return *this; }
template <class T>
TStringT<T>& TStringT<T>::Trim() { TrimSet(nullptr, true, true); return *this; }
template <class T>
TStringT<T>& TStringT<T>::TrimLeft(T ch) { const T set[2] = {ch, 0}; TrimSet(set, true, false); return *this; }
template <class T>
TStringT<T>& TStringT<T>::TrimRight(T ch) { const T set[2] = {ch, 0}; TrimSet(set, false, true); return *this; }
template <class T>
TStringT<T>& TStringT<T>::Trim(T ch) { const T set[2] = {ch, 0}; TrimSet(set, true, true); return *this; }
// A null set does nothing here, unlike the no-argument overloads, which trim whitespace.
template <class T>
TStringT<T>& TStringT<T>::TrimLeft(const T* chars) { if (chars) TrimSet(chars, true, false); return *this; }
template <class T>
TStringT<T>& TStringT<T>::TrimRight(const T* chars) { if (chars) TrimSet(chars, false, true); return *this; }
template <class T>
TStringT<T>& TStringT<T>::Trim(const T* chars) { if (chars) TrimSet(chars, true, true); return *this; }

template <class T>
bool TStringT<T>::FormatV(const T* format, va_list args) {
  std::basic_string<T> text;
  // A null format or a formatting failure leaves the string unchanged.
  if (!format || Chars<T>::FormatTo(text, format, args) < 0) return false;
  Assign(text.data(), static_cast<int>(text.size()));
  return true;
}

template <class T>
bool TStringT<T>::Format(const T* format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = FormatV(format, args);
  va_end(args);
  return ok;
}

template <class T>
bool TStringT<T>::AppendFormatV(const T* format, va_list args) {
  std::basic_string<T> text;
  if (!format || Chars<T>::FormatTo(text, format, args) < 0) return false;
  Append(text.data(), static_cast<int>(text.size()));
  return true;
}

template <class T>
bool TStringT<T>::AppendFormat(const T* format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = AppendFormatV(format, args);
  va_end(args);
  return ok;
}

// The template bodies exist only in this file, so only these two character widths can be used.
template class TStringT<wchar_t>;
template class TStringT<char>;

}  // namespace SOUI
