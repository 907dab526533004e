// The internet functions the program uses to download a file by its
// address: a session, an address opened in it, its body read in chunks, the
// HTTP status asked for, the handles closed. http and https only; redirects
// are followed. Every handle belongs to one thread at a time, except that a
// session may be cancelled from another. Also whether the machine is online.
#pragma once

#include "win32/types.h"

typedef void* HINTERNET;

#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3

#define INTERNET_FLAG_NEED_FILE 0x00000010
#define INTERNET_FLAG_RELOAD 0x80000000
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000

#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_FLAG_NUMBER 0x20000000

#define ERROR_INTERNET_TIMEOUT 12002
#define ERROR_INTERNET_INTERNAL_ERROR 12004
#define ERROR_INTERNET_INVALID_URL 12005
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME 12006
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007
#define ERROR_INTERNET_CANNOT_CONNECT 12029
#define ERROR_INTERNET_CONNECTION_ABORTED 12030
#define ERROR_INTERNET_OPERATION_CANCELLED 12017
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018
#define ERROR_HTTP_HEADER_NOT_FOUND 12150

// A session; agent is the User-Agent of its requests. Proxies come from the
// environment (the usual *_proxy variables) when accessType is PRECONFIG.
HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags);
// Sends the request and returns once the final answer's headers have arrived
// (any status); null with GetLastError on a failure.
HINTERNET InternetOpenUrlW(HINTERNET session, LPCWSTR url, LPCWSTR headers, DWORD headersLength, DWORD flags,
                           DWORD_PTR context);
// Up to `toRead` bytes of the body; TRUE with *read 0 at its end.
BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD toRead, DWORD* read);
// HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER: the status as a DWORD.
BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, DWORD* bufferLength, DWORD* index);
BOOL InternetCloseHandle(HINTERNET handle);

// This layer's own: callable from any thread while another uses the session.
// What its requests wait for ends at once (curl's transfer is aborted), and
// their open and read calls fail from then on with
// ERROR_INTERNET_OPERATION_CANCELLED. The handles stay open until closed by
// their user. (Closing a handle from another thread, WinINet's way of
// cancelling, would free it under its user here.)
BOOL InternetCancelSession(HINTERNET session);

// Online means a default route that is up and not on the loopback device, in
// the kernel's IPv4 or IPv6 routing table.
#define INTERNET_CONNECTION_MODEM 0x01
#define INTERNET_CONNECTION_LAN 0x02
#define INTERNET_CONNECTION_OFFLINE 0x20
#define INTERNET_CONNECTION_CONFIGURED 0x40
BOOL InternetGetConnectedState(DWORD* flags, DWORD reserved);
