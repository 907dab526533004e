/*
 * A TCLAP output whose usage and version defer to StdOutput, while a parse failure prints the
 * argument and error to stderr, then brief or full usage, and throws ExitException(1).
 */
#include "converter/CustomFailOutput.h"

#include <iostream>

void CustomFailOutput::usage(TCLAP::CmdLineInterface& c) { TCLAP::StdOutput::usage(c); }

void CustomFailOutput::version(TCLAP::CmdLineInterface& c) { TCLAP::StdOutput::version(c); }

void CustomFailOutput::failure(TCLAP::CmdLineInterface& c, TCLAP::ArgException& e) {
  std::cerr << "PARSE ERROR: " << e.argId() << "\n"
            << "\t\t\t " << e.error() << "\n\n";
  if (c.hasHelpAndVersion()) {
    std::cerr << "Brief USAGE: \n";
    _shortUsage(c, std::cerr);
    std::cerr << "\nFor complete USAGE and HELP type: \n"
              << "   " << c.getProgramName() << " --help\n\n";
  } else {
    usage(c);
  }
  std::cerr.flush();
  throw TCLAP::ExitException(1);
}
