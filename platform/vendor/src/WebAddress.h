// Which texts the vendor modules take for web addresses: http and https only,
// so that a setting or a page's click never opens a file or starts a program.
#pragma once

#include <cstddef>
#include <string_view>

// The length of the "http://" or "https://" (in any case) that `url` starts
// with; 0 when it starts with neither.
size_t WebSchemeLength(std::string_view url);
