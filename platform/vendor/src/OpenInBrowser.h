// Hands a web address to the desktop's browser, shared by the vendor modules
// (which link nothing of the program's own).
#pragma once

#include <functional>
#include <string>

enum class BrowserLaunch {
  NotStarted,  // xdg-open could not be run
  Failed,      // it ran and reported a failure
  Opened,
};

// Runs xdg-open with `url` as its one argument (an argument vector, never a
// shell) and waits for it.
BrowserLaunch OpenInBrowser(const std::string& url);

// Starts xdg-open with `url` (an argument vector, never a shell) and returns
// at once, never waiting for it: a thread of its own reaps it and then calls
// `ended` with whether it reported success. False when it could not be
// started; `ended` is then never called. The thread may outlive whoever
// asked, so a module that uses this stays mapped once loaded.
bool StartInBrowser(const std::string& url, std::function<void(bool opened)> ended);
