// The XDG base folders, shared by the known folders and the autostart values.
#pragma once

#include <string>

namespace win32_detail {

// $XDG_CONFIG_HOME, else $HOME/.config; empty without a usable home.
std::string ConfigHome();

// Creates the folder and its missing parents (0700); errno tells a failure.
bool EnsureFolder(const std::string& path);

}  // namespace win32_detail
