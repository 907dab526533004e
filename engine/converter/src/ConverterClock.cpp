/*
 * Gives a monotonic seconds count used to time runs and files.
 */
#include "converter/ConverterClock.h"

#include <chrono>

double GetSeconds() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}
