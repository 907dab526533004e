// The XDG base folders, shared by the known folders and the autostart values,
// and the creation of folders with their parents.
#pragma once

#include <sys/types.h>

#include <string>

namespace win32_detail {

// $XDG_CONFIG_HOME, else $HOME/.config; empty without a usable home.
std::string ConfigHome();

// Creates the folder and its missing parents (private unless told otherwise);
// errno tells a failure.
bool EnsureFolder(const std::string& path, mode_t mode = 0700);

}  // namespace win32_detail
