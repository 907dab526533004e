// The option table's output object: the library's usage and version texts,
// and a parse failure report of our own on standard error.
#pragma once

#include <tclap/CmdLine.h>

class CustomFailOutput : public TCLAP::StdOutput {
 public:
  ~CustomFailOutput() override = default;
  void usage(TCLAP::CmdLineInterface& c) override;
  void version(TCLAP::CmdLineInterface& c) override;
  // Reports the failing argument and how to get help, then throws
  // TCLAP::ExitException(1).
  void failure(TCLAP::CmdLineInterface& c, TCLAP::ArgException& e) override;
};
