/*
 * Keeps two growable wide-text buffers, one for a last error and one for a response, filled
 * printf-style through SetText. Each setter, in its lower-case and its upper-case spelling alike,
 * formats into its own buffer and names itself in any error text. Getters return the buffer, and
 * clears put a terminator at its start.
 */
#include "foundation/UniteBase.h"

#include <cwchar>

#include "win32/format.h"

int CUniteBase::SetText(CBufferDynamic& buffer, const wchar_t* method, const wchar_t* format, va_list args) {
  va_list counting;
  // The argument list is copied because counting consumes it, and the original is still needed for
  // the real write.
  va_copy(counting, args);
  // A null format counts as a failure and gives -1.
  int n = format ? _vscwprintf(format, counting) : -1;
  va_end(counting);
  if (n < 0) {
    // The buffer never shrinks below its first 260 characters: this fits.
    swprintf_s(buffer.GetBuffer(), static_cast<size_t>(buffer.GetCapacity()), L"Err:_vsctprintf,%s", method);
    return n;
  }
  int written = -1;
  // When Grow fails nothing is formatted, and the error text below takes the place of the message.
  if (buffer.Grow(n)) written = vswprintf_s(buffer.GetBuffer(), static_cast<size_t>(buffer.GetCapacity()), format, args);
  if (written < 0) {
    swprintf_s(buffer.GetBuffer(), static_cast<size_t>(buffer.GetCapacity()), L"Err:_stprintf_s,%s,%d", method, -1);
  }
  // Returns the number of characters vswprintf_s wrote, or a negative value, in which case the
  // buffer holds the error text.
  return written;
}

#define UNITE_SETTER(NAME, BUFFER, METHOD)                    \
  int CUniteBase::NAME(const wchar_t* format, ...) {          \
    va_list args;                                             \
    va_start(args, format);                                   \
    int n = SetText(BUFFER, METHOD, format, args);            \
    va_end(args);                                             \
    return n;                                                 \
  }

UNITE_SETTER(setLastError, m_lastError, L"CUniteBase::setLastError")
UNITE_SETTER(setResponse, m_response, L"CUniteBase::setResponse")
UNITE_SETTER(SetLastError, m_lastError, L"CUniteBase::SetLastError")
UNITE_SETTER(SetResponse, m_response, L"CUniteBase::SetResponse")
#undef UNITE_SETTER

const wchar_t* CUniteBase::getLastError() { return m_lastError.GetBuffer(); }
void CUniteBase::clearLastError() { m_lastError.GetBuffer()[0] = L'\0'; }
const wchar_t* CUniteBase::getResponse() { return m_response.GetBuffer(); }
void CUniteBase::clearResponse() { m_response.GetBuffer()[0] = L'\0'; }

const wchar_t* CUniteBase::GetLastError() { return getLastError(); }
void CUniteBase::ClearLastError() { clearLastError(); }
const wchar_t* CUniteBase::GetResponse() { return getResponse(); }
void CUniteBase::ClearResponse() { clearResponse(); }
