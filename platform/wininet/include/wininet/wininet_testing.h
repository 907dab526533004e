// Tests only: the inputs of the network state of wininet/wininet.h. Product
// code may not include this header, only the module's own sources that define
// these (see cmake/LayerCheck.cmake).
#pragma once

#include <string>

// The routing tables InternetGetConnectedState reads (empty: the system's).
void InternetSetRouteFiles(const std::string& routes, const std::string& routes6);
