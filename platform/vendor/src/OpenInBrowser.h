// Hands a web address to the desktop's browser, shared by the vendor modules
// (which link nothing of the program's own).
#pragma once

#include <string>

enum class BrowserLaunch {
  NotStarted,  // xdg-open could not be run
  Failed,      // it ran and reported a failure
  Opened,
};

// Runs xdg-open with `url` as its one argument (an argument vector, never a
// shell) and waits for it.
BrowserLaunch OpenInBrowser(const std::string& url);
