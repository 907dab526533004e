// Hands a web address to the desktop's browser, shared by the vendor modules
// (which link nothing of the program's own).
#pragma once

#include <string>

// Runs xdg-open with `url` as its one argument (an argument vector, never a
// shell) and waits for it; true when it started and ended well.
bool OpenInBrowser(const std::string& url);
