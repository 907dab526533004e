/*
 * Formats printf-style text into a buffer that grows to fit, then writes it to the debugger
 * output. PrintLine sends CR-LF as a separate second string.
 */
#include "foundation/DebugStr.h"

#include <cstdarg>

#include "foundation/BufferDynamic.h"
#include "win32/debug.h"

namespace {

void PrintV(const wchar_t* format, va_list args) {
  CBufferDynamic buffer;
  buffer.FormatV(format, args);
  OutputDebugStringW(buffer.GetBuffer());
}

}  // namespace

void CDebugStr::Print(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  PrintV(format, args);
  va_end(args);
}

void CDebugStr::PrintLine(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  PrintV(format, args);
  va_end(args);
  OutputDebugStringW(L"\r\n");
}
