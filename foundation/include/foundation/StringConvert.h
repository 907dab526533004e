// Whole-text conversions between the toolkit's strings and UTF-8 / OEM text
// (embedded zeros included). Empty on failure.
#pragma once

#include <string>

#include "soui/SString.h"

std::string SStringW2Utf8(const SOUI::SStringW& text);
SOUI::SStringW Utf82SStringW(const std::string& text);
SOUI::SStringA SStringW2Utf8A(const SOUI::SStringW& text);
SOUI::SStringA SStringW2OemA(const SOUI::SStringW& text);
