// The toolkit's strings: reference-counted, copy-on-write text of wide
// (SStringW) or narrow (SStringA) characters. Copies share one buffer until
// one of them is changed. Format follows the Windows convention (a wide
// format's %s takes a wide string).
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>

namespace SOUI {

template <class T>
class TStringT {
 public:
  typedef T XCHAR;
  typedef const T* PCXSTR;
  typedef T* PXSTR;

  TStringT();
  TStringT(const TStringT& other);
  TStringT(TStringT&& other) noexcept;
  TStringT(const T* text);  // NOLINT: implicit, like the toolkit's
  TStringT(const T* text, int length);
  explicit TStringT(T ch, int repeat = 1);
  ~TStringT();

  TStringT& operator=(const TStringT& other);
  TStringT& operator=(TStringT&& other) noexcept;
  TStringT& operator=(const T* text);
  TStringT& operator=(T ch);

  int GetLength() const;
  bool IsEmpty() const { return GetLength() == 0; }
  void Empty();
  const T* c_str() const { return m_pszData; }
  operator const T*() const { return m_pszData; }  // NOLINT
  T GetAt(int index) const { return m_pszData[index]; }
  T operator[](int index) const { return m_pszData[index]; }
  void SetAt(int index, T ch);

  // Writable access: the buffer holds at least minLength characters plus a
  // terminator; ReleaseBuffer(-1) takes the length up to the first zero.
  T* GetBuffer(int minLength = 0);
  T* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  TStringT& Append(const T* text, int length = -1);
  TStringT& Append(const TStringT& text);
  TStringT& AppendChar(T ch);
  TStringT& operator+=(const TStringT& text) { return Append(text); }
  TStringT& operator+=(const T* text) { return Append(text); }
  TStringT& operator+=(T ch) { return AppendChar(ch); }

  int Compare(const T* text) const;
  int CompareNoCase(const T* text) const;

  int Insert(int index, T ch);
  int Insert(int index, const T* text);
  int Delete(int index, int count = 1);
  int Remove(T ch);
  int Replace(T oldCh, T newCh);
  int Replace(const T* oldText, const T* newText);

  int Find(T ch, int start = 0) const;
  int Find(const T* text, int start = 0) const;
  int ReverseFind(T ch) const;
  int FindOneOf(const T* chars) const;

  TStringT Mid(int first) const;
  TStringT Mid(int first, int count) const;
  TStringT Left(int count) const;
  TStringT Right(int count) const;
  TStringT SpanIncluding(const T* chars) const;
  TStringT SpanExcluding(const T* chars) const;

  TStringT& MakeUpper();
  TStringT& MakeLower();
  TStringT& MakeReverse();

  // Without argument: white space. With a character or a set of characters:
  // those.
  TStringT& TrimLeft();
  TStringT& TrimRight();
  TStringT& Trim();
  TStringT& TrimLeft(T ch);
  TStringT& TrimRight(T ch);
  TStringT& Trim(T ch);
  TStringT& TrimLeft(const T* chars);
  TStringT& TrimRight(const T* chars);
  TStringT& Trim(const T* chars);

  // printf-style; false (and the text unchanged) when the format fails.
  bool Format(const T* format, ...);
  bool FormatV(const T* format, va_list args);
  bool AppendFormat(const T* format, ...);
  bool AppendFormatV(const T* format, va_list args);

 private:
  struct Header;
  Header* header() const;
  static T* EmptyData();
  void Release();
  void Assign(const T* text, int length);
  void PrepareWrite(int capacity);  // unshared, room for `capacity` chars
  void SetLength(int length);
  bool TrimSet(const T* chars, bool left, bool right);

  T* m_pszData;
};

template <class T>
TStringT<T> operator+(const TStringT<T>& a, const TStringT<T>& b) {
  TStringT<T> r(a);
  r += b;
  return r;
}
template <class T>
TStringT<T> operator+(const TStringT<T>& a, const T* b) {
  TStringT<T> r(a);
  r += b;
  return r;
}
template <class T>
TStringT<T> operator+(const T* a, const TStringT<T>& b) {
  TStringT<T> r(a);
  r += b;
  return r;
}
template <class T>
TStringT<T> operator+(const TStringT<T>& a, T ch) {
  TStringT<T> r(a);
  r += ch;
  return r;
}

template <class T>
bool operator==(const TStringT<T>& a, const TStringT<T>& b) {
  return a.GetLength() == b.GetLength() && a.Compare(b) == 0;
}
template <class T>
bool operator==(const TStringT<T>& a, const T* b) { return a.Compare(b) == 0; }
template <class T>
bool operator==(const T* a, const TStringT<T>& b) { return b.Compare(a) == 0; }
template <class T>
bool operator!=(const TStringT<T>& a, const TStringT<T>& b) { return !(a == b); }
template <class T>
bool operator!=(const TStringT<T>& a, const T* b) { return a.Compare(b) != 0; }
template <class T>
bool operator!=(const T* a, const TStringT<T>& b) { return b.Compare(a) != 0; }
template <class T>
bool operator<(const TStringT<T>& a, const TStringT<T>& b) { return a.Compare(b) < 0; }
template <class T>
bool operator>(const TStringT<T>& a, const TStringT<T>& b) { return a.Compare(b) > 0; }

extern template class TStringT<wchar_t>;
extern template class TStringT<char>;

typedef TStringT<wchar_t> SStringW;
typedef TStringT<char> SStringA;
typedef SStringW SStringT;

}  // namespace SOUI
