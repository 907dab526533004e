// Reads a model file (a JSON array of convolution layers) into a Model.
#pragma once

#include <string>
#include <string_view>

#include "Model.h"

namespace w2xc {

// Parses and checks a model held in memory; `name` only labels error texts.
// Throws ConvertError for malformed text or layers whose shapes do not chain.
ModelPtr ParseModel(std::string_view text, const std::string& name);

// Loads a model file through a process-wide cache keyed by path, size and
// modification time, since the front end loads the models for every picture.
ModelPtr LoadModelFile(const std::string& path);

}  // namespace w2xc
