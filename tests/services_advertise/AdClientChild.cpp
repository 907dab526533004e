// Builds the advertising client as the bottom bar does and says so; it lives
// in a folder whose "pellaro.so" is missing or incomplete.
#include <cstdio>

#include "services/AdvertiseClient.h"

int main() {
  CBLLAdvertiseUI client;
  std::fputs("client built\n", stderr);
  return 3;
}
