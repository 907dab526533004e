// The running program's version code, and the version text it shows.
#pragma once

#define PROGRAM_VERSION_CODE L"426"
#define PROGRAM_VERSION_TEXT L"4.2.6"
