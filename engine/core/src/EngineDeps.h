// What the engine uses from the layers below.
#pragma once

#include <string>

#include "soui/IBitmap.h"
#include "soui/SString.h"
#include "win32/windows.h"

#include "FoundationStandIns.h"
