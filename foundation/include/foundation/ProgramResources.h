// The program's own compiled resources written out to files. Kept apart from
// the other file helpers because it reads the resources through the toolkit.
#pragma once

#include <cstdint>

#include "soui/SString.h"

// The executable's resource of that type named by the id's decimal text.
bool ExtractResourceToFile(uint16_t id, const wchar_t* type, const SOUI::SStringW& path);
