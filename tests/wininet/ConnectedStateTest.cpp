// The network state read from routing tables written by the test.
#include <gtest/gtest.h>

#include <string>

#include "../support/test_support.h"
#include "wininet/wininet.h"
#include "wininet/wininet_testing.h"

namespace {

// Header row of the IPv4 routing table; each case appends tab-separated rows of hexadecimal fields
// after it.
const std::string kHeader = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n";
// Thirty-two zero hex digits, the all-zero IPv6 address used for destination and source in the
// default routes below.
const std::string kAny6 = "00000000000000000000000000000000";

struct RouteCase {
  const char* what;
  std::string routes, routes6;
  bool online;
};

// The cases differ only in route text: an up default route on eth0 in either table is online, and
// a down route, a local-network route, a route on lo or a prefix route is offline.
TEST(ConnectedState, OnlineOnlyWithAnUpDefaultRouteOffTheLoopback) {
  const RouteCase cases[] = {
      {"IPv4 default route up", kHeader + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\n", "", true},
      {"IPv4 default route down", kHeader + "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\n", "", false},
      {"IPv4 local network only", kHeader + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\n", "", false},
      {"IPv4 default route on lo", kHeader + "lo\t00000000\t00000000\t0001\t0\t0\t100\t00000000\n", "", false},
      {"IPv6 default route up", kHeader,
       kAny6 + " 00 " + kAny6 + " 00 fe800000000000000000000000000001 00000400 00000001 00000000 00000003 eth0\n",
       true},
      {"IPv6 default route on lo", kHeader,
       kAny6 + " 00 " + kAny6 + " 00 " + kAny6 + " ffffffff 00000001 00000000 00200201 lo\n", false},
      {"IPv6 prefix route only", kHeader,
       "fe800000000000000000000000000000 40 " + kAny6 + " 00 " + kAny6 + " 00000100 00000001 00000000 00000001 eth0\n",
       false},
      {"no tables at all", "", "", false},
  };
  TempDir t;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string routes = t.Write("route", c.routes), routes6 = t.Write("route6", c.routes6);
    // An empty IPv4 text is swapped for a path that does not exist, so "no tables at all" covers a
    // missing file rather than an empty one.
    if (c.routes.empty()) routes = t.path() + "/missing";
    InternetSetRouteFiles(routes, routes6);
    DWORD flags = 0;
    EXPECT_EQ(c.online, InternetGetConnectedState(&flags, 0) != FALSE);
    // Online must report LAN and CONFIGURED together; offline must report only
    // INTERNET_CONNECTION_OFFLINE.
    EXPECT_EQ(c.online ? static_cast<DWORD>(INTERNET_CONNECTION_LAN | INTERNET_CONNECTION_CONFIGURED)
                       : static_cast<DWORD>(INTERNET_CONNECTION_OFFLINE),
              flags);
    // A null flags pointer is accepted and gives the same answer.
    EXPECT_EQ(c.online, InternetGetConnectedState(nullptr, 0) != FALSE);
  }
  // Resets the route files set above so later tests do not use this test's files.
  InternetSetRouteFiles("", "");
}

}  // namespace
