// The web-address rule the vendor modules share: only http and https, in any
// case, and only at the very start.
#include <gtest/gtest.h>

#include "WebAddress.h"

namespace {

TEST(WebAddress, SchemeLengthOfHttpAndHttpsOnly) {
  const struct {
    const char* url;
    size_t length;
  } cases[] = {
      {"http://example.org", 7}, {"https://example.org", 8}, {"HTTP://example.org", 7}, {"HtTpS://x", 8},
      {"http://", 7},            {"https://", 8},            {"https:/x", 0},           {"http:example.org", 0},
      {"file:///etc/passwd", 0}, {"ftp://example.org", 0},   {"javascript:alert(1)", 0}, {" http://x", 0},
      {"xhttp://x", 0},          {"", 0},                    {"\xEF\xBD\x88ttp://x", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(WebSchemeLength(c.url), c.length) << c.url;
}

}  // namespace
