// Common base of the classes that report failure by returning false and
// leaving a text behind: a last-error text and a response text, each set
// printf-style (Windows convention) into a buffer that only grows.
#pragma once

#include <cstdarg>

#include "foundation/BufferDynamic.h"

class CUniteBase {
 public:
  CUniteBase() = default;
  virtual ~CUniteBase() = default;
  CUniteBase(const CUniteBase&) = delete;
  CUniteBase& operator=(const CUniteBase&) = delete;

  // Overridable implementations.
  virtual void init() {}
  virtual int setLastError(const wchar_t* format, ...);
  virtual const wchar_t* getLastError();
  virtual void clearLastError();
  virtual int setResponse(const wchar_t* format, ...);
  virtual const wchar_t* getResponse();
  virtual void clearResponse();

  // Public entry points.
  virtual int SetLastError(const wchar_t* format, ...);
  virtual const wchar_t* GetLastError();
  virtual void ClearLastError();
  virtual int SetResponse(const wchar_t* format, ...);
  virtual const wchar_t* GetResponse();
  virtual void ClearResponse();

  // Capacities, for callers that watch the buffers grow.
  int GetLastErrorCapacity() const { return m_lastError.GetCapacity(); }
  int GetResponseCapacity() const { return m_response.GetCapacity(); }

 private:
  // Counts, doubles the buffer until the text fits, formats; failures leave
  // a text naming the failing call and `method`.
  static int SetText(CBufferDynamic& buffer, const wchar_t* method, const wchar_t* format, va_list args);

  CBufferDynamic m_lastError;
  CBufferDynamic m_response;
};
