// The MD5 message digest of RFC 1321.
#pragma once

#include <cstddef>
#include <cstdint>

struct Md5Digest {
  uint32_t state[4];
  uint32_t count[2];  // bits processed, low word first
  unsigned char buffer[64];
};

void Md5Init(Md5Digest* context);
void Md5Update(Md5Digest* context, const unsigned char* input, size_t length);
// Writes the digest, then clears the whole context.
void Md5Final(unsigned char digest[16], Md5Digest* context);
void Md5Transform(uint32_t state[4], const unsigned char block[64]);

// Digest of the text's bytes without the terminator.
void Md5String(const char* text, unsigned char digest[16]);
// Digest of a whole file; false, with the digest untouched, when the file
// cannot be opened or read to its end.
bool Md5File(const char* path, unsigned char digest[16]);
// 32 hexadecimal digits into out (260 characters, zero-filled first);
// lower case when lowerCase is non-zero.
void Md5ToHex(const unsigned char digest[16], char out[260], int lowerCase);
