// Test programs that load the web engine: LeakSanitizer's end-of-run scan
// crashes in its own tracer while it stops WebKit's threads, so an
// AddressSanitizer build turns the leak check off for them. The address
// checks themselves stay on; normal builds never call this.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
