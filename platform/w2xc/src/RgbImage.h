// A picture as the network reads and writes it.
#pragma once

#include <vector>

namespace w2xc {

// Interleaved RGB floats, width x height.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<float> px;
};

}  // namespace w2xc
