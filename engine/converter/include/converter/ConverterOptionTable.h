// The converter front end's option table. It is built for every call and
// never parsed, so each option keeps its default; the defaults are what the
// run uses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <tclap/CmdLine.h>

#include "converter/CustomFailOutput.h"

class ConverterOptionTable {
 public:
  // noiseLevel, scaleRatio and modelDir (ANSI text) become the defaults of
  // --noise-level, --scale-ratio and --model-dir.
  ConverterOptionTable(int noiseLevel, double scaleRatio, const std::string& modelDir);
  ConverterOptionTable(const ConverterOptionTable&) = delete;
  ConverterOptionTable& operator=(const ConverterOptionTable&) = delete;

  TCLAP::CmdLine& commandLine() { return cmd_; }

 private:
  // The value constraints must outlive the options that point to them.
  std::vector<int> logLevels_{0, 1, 2, 3, 4};
  std::vector<std::string> modes_{"noise", "scale", "noise-scale"};
  std::vector<int> noiseLevels_{0, 1, 2, 3};
  TCLAP::ValuesConstraint<int> logLevelConstraint_{logLevels_};
  TCLAP::ValuesConstraint<std::string> modeConstraint_{modes_};
  TCLAP::ValuesConstraint<int> noiseLevelConstraint_{noiseLevels_};
  std::unique_ptr<CustomFailOutput> output_;
  TCLAP::CmdLine cmd_;

 public:
  TCLAP::ValueArg<std::string> input;
  TCLAP::ValueArg<std::string> output;
  TCLAP::ValueArg<bool> recursiveDirectory;
  TCLAP::ValueArg<bool> autoNaming;
  TCLAP::ValueArg<bool> generateSubdir;
  TCLAP::ValueArg<bool> tta;
  TCLAP::SwitchArg silent;
  TCLAP::ValueArg<int> logLevel;
  TCLAP::ValueArg<std::string> mode;
  TCLAP::ValueArg<int> noiseLevel;
  TCLAP::ValueArg<double> scaleRatio;
  TCLAP::ValueArg<std::string> modelDir;
  TCLAP::ValueArg<int> jobs;
  TCLAP::ValueArg<int> processor;
  TCLAP::SwitchArg forceOpenCL;
  TCLAP::SwitchArg resume;
  TCLAP::SwitchArg disableGpu;
  TCLAP::ValueArg<int> blockSize;
  TCLAP::ValueArg<int> imageQuality;
  TCLAP::ValueArg<int> pngCompression;
  TCLAP::ValueArg<std::string> outputFormat;
  TCLAP::SwitchArg listProcessor;
  TCLAP::SwitchArg listOpenCVFormats;
  TCLAP::SwitchArg listSupportedFormats;
};

// Checks the ranges of scale-ratio, png-compression, image-quality and the
// output format. A failure prints its message to standard output and ends the
// process with status -1.
void ValidateOptionsOrExit(ConverterOptionTable& table);
