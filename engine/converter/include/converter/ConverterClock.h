#pragma once

// Seconds on a monotonic high-resolution clock; only differences matter.
double GetSeconds();
