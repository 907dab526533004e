/*
 * Decides whether the machine is online by scanning the IPv4 and then the IPv6 routing table for a
 * default route that is up and not on "lo". The two table paths are globals guarded by one mutex;
 * tests point them at their own files, and an empty path restores the system table. A table that
 * cannot be opened yields no route, so it counts as offline.
 */
#include "wininet/wininet.h"
#include "wininet/wininet_testing.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>

namespace {

constexpr char kSystemRoutes[] = "/proc/net/route", kSystemRoutes6[] = "/proc/net/ipv6_route";

std::mutex g_routesLock;
std::string g_routes = kSystemRoutes, g_routes6 = kSystemRoutes6;

// Both tables' paths, read together under the lock that guards them.
std::pair<std::string, std::string> RouteFiles() {
  std::lock_guard<std::mutex> lock(g_routesLock);
  return {g_routes, g_routes6};
}

// The IPv4 table has a header line and a hex flags column read as a number. The IPv6 table has no
// header, and its flags are read as text and then parsed as base 16.
bool HasDefaultRoute(const std::string& file, bool v6) {
  std::ifstream in(file);
  std::string line;
  if (!v6) std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    if (!v6) {
      std::string iface, dest, gateway;
      unsigned flags = 0;
      fields >> iface >> dest >> gateway >> std::hex >> flags;
      // Example: the row "eth0 00000000 … 0003" has flags 3, and 3 & 0x1 is 1, so it is a usable
      // default route.
      if (dest == "00000000" && (flags & 0x1) && iface != "lo") return true;  // RTF_UP
    } else {
      std::string dest, destLen, src, srcLen, next, metric, ref, use, flags, iface;
      fields >> dest >> destLen >> src >> srcLen >> next >> metric >> ref >> use >> flags >> iface;
      // A destination of 32 zeros with prefix length 00 is the IPv6 default route.
      if (dest == std::string(32, '0') && destLen == "00" && iface != "lo" &&
          (std::strtoul(flags.c_str(), nullptr, 16) & 0x1))
        return true;
    }
  }
  return false;
}

}  // namespace

void InternetSetRouteFiles(const std::string& routes, const std::string& routes6) {
  std::lock_guard<std::mutex> lock(g_routesLock);
  g_routes = routes.empty() ? kSystemRoutes : routes;
  g_routes6 = routes6.empty() ? kSystemRoutes6 : routes6;
}

BOOL InternetGetConnectedState(DWORD* flags, DWORD) {
  // The paths are copied under the lock, so the files are read without holding it.
  const auto [routes, routes6] = RouteFiles();
  const bool up = HasDefaultRoute(routes, false) || HasDefaultRoute(routes6, true);
  // flags is optional; only the return value is always set.
  if (flags) *flags = up ? (INTERNET_CONNECTION_LAN | INTERNET_CONNECTION_CONFIGURED) : INTERNET_CONNECTION_OFFLINE;
  return up ? TRUE : FALSE;
}
