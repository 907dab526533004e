// UTF-8 <-> wide text for the toolkit's own needs (file names, pango, XML).
#pragma once

#include <string>
#include <string_view>

namespace SOUI {

std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

}  // namespace SOUI
