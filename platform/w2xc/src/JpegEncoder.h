// JPEG files of 8-bit RGB pictures, written row by row, with the settings the
// picture library gives a true-colour picture of its own: a JFIF header, the
// quality's tables, full-resolution colour from quality 90 up, and Huffman
// tables fitted to the picture when asked.
#pragma once

#include <functional>
#include <string>

namespace w2xc {

// Fills `row` with row `y`, 8-bit RGB. Called once per row, top to bottom.
using JpegRowSource = std::function<void(int y, unsigned char* row)>;

// `quality` 1..100. `rowsTaken(y)` runs after rows above `y` have been taken,
// so the caller can give their memory back. Throws std::runtime_error with the
// encoder's text when encoding fails.
std::string EncodeJpeg(int width, int height, const JpegRowSource& rows, int quality, bool fittedTables,
                       const std::function<void(int y)>& rowsTaken = {});

}  // namespace w2xc
