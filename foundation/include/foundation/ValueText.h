// Small texts: running numbers for work-file names and file sizes.
#pragma once

#include <cstdint>

#include "soui/SString.h"

// "0", "1", "2", ... for the life of the process.
SOUI::SStringW GetNextIdText();

// "%.2f %s" with B, KB, MB or GB (sizes of 1024 GB and more stay in GB).
// False with `out` unchanged for a negative size; otherwise true when the
// size is at least 2 MB.
bool FormatFileSize(SOUI::SStringW& out, int64_t size);
