// Global memory blocks and a byte stream over one, the way pictures held in
// memory are handed to the picture decoder.
#pragma once

#include <cstddef>

#include "win32/types.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2

#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001)
#define STG_E_INVALIDPOINTER ((HRESULT)0x80030009)
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070)

// Every block is fixed: the handle is the address, and locking returns it.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// Null on success; the handle itself when it was not a block.
HGLOBAL GlobalFree(HGLOBAL mem);
LPVOID GlobalLock(HGLOBAL mem);
size_t GlobalSize(HGLOBAL mem);

struct IStream {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // Reads up to `count` bytes from the position; *read gets how many (0 at the end).
  virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
  // Writes within the block; a write past its end stops there with STG_E_MEDIUMFULL.
  virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;
  // origin: STREAM_SEEK_SET, _CUR or _END; *newPosition may be null.
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULONGLONG* newPosition) = 0;

 protected:
  virtual ~IStream() = default;
};

// A stream over the block (a new empty block when mem is null); with
// deleteOnRelease the block is freed when the last reference goes.
HRESULT CreateStreamOnHGlobal(HGLOBAL mem, BOOL deleteOnRelease, IStream** stream);
