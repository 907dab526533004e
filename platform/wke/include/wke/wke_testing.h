// Tests only: the size of the web-engine function table of wke/WkeLoader.h.
// Product code may not include this header, only the module's own sources that
// define these (see cmake/LayerCheck.cmake).
#pragma once

namespace wke {

// How many functions the table holds.
int FunctionCount();

}  // namespace wke
