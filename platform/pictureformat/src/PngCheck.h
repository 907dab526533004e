// Why a PNG picture cannot be decoded. The picture library loses the reason
// of a failed PNG read (it keeps it on the picture it then throws away), so a
// cut file, a bad checksum or a huge declared size would otherwise come out
// as "no pixels".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pictureformat {

// The decoder's text for the first fault of the PNG data, or empty when it
// decodes; widths and heights above the limits are faults. Memory stays at one
// row whatever the declared size.
std::string PngFault(const uint8_t* data, size_t size, int maxWidth, int maxHeight);

}  // namespace pictureformat
