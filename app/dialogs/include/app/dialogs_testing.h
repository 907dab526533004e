// Tests only: the records of the program's message box of app/TipDialog.h.
// Product code may not include this header, only the module's own sources that
// define these (see cmake/LayerCheck.cmake).
#pragma once

#include <vector>

#include "app/TipDialog.h"

// Once a test has set the question script every box is recorded, answered by
// script or not; the running program records nothing.
std::vector<TipDialogRequest> TakeTipDialogCalls();
