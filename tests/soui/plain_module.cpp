// A loadable module that exports no resource table.
extern "C" int SouiTestPlainModule() { return 1; }
