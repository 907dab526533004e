// Length-limited canonical prefix (Huffman) codes for bit streams written
// least significant bit first, as WebP lossless and deflate write them.
#pragma once

#include <cstdint>
#include <vector>

namespace w2xc {

// Code lengths for symbols seen `counts` times: 0 for unseen symbols, at most
// `maxLength` bits, and a complete code whenever two or more symbols are
// seen. A single seen symbol gets length 1 (decoders read no bits for it);
// none seen gives all zeros. `maxLength` must leave room for every seen
// symbol (2^maxLength of them).
std::vector<uint8_t> PrefixCodeLengths(const std::vector<uint32_t>& counts, int maxLength);

// The canonical code of each symbol (shorter codes first, then by symbol),
// bit-reversed so that writing its `length` low bits least significant bit
// first puts the code's first bit first.
std::vector<uint16_t> CanonicalCodes(const std::vector<uint8_t>& lengths);

}  // namespace w2xc
