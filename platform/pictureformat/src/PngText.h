// PNG bytes without their text chunks. The picture library inflates
// compressed text whatever its size (a chunk of a few hundred kilobytes can
// unpack to gigabytes) and keeps it with the picture; nothing here uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pictureformat {

// Puts the PNG `data` without its tEXt, zTXt and iTXt chunks into `out` and
// returns true; returns false, leaving `out` alone, when it holds none. A
// chunk whose length runs past the end is kept with everything after it, for
// the decoder to report.
bool WithoutTextChunks(const uint8_t* data, size_t size, std::string& out);

}  // namespace pictureformat
