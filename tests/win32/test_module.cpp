// Loaded by the module tests.
extern "C" int lumivex_test_answer() { return 42; }
