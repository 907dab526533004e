// Temporary folders and environment overrides shared by the test suites.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

// A fresh folder under the system's temporary folder, removed with everything
// in it at the end of its scope. Every test that wants a folder of its own
// takes one of these.
class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "lumivex-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + templ);
    path_ = templ;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;  // a destructor must not throw over a folder that will not go
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::wstring wpath() const { return std::filesystem::path(path_).wstring(); }
  std::string Write(const std::string& name, const std::string& content = "x") const {
    std::string full = path_ + "/" + name;
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }

 private:
  std::string path_;
};

// Sets (or unsets, with nullptr) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1);
    else unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Switches one locale category to <input>.<charmap> for one scope, building
// the locale into a temporary folder (LOCPATH) when the system has none
// installed. ok() says whether the switch took place.
class ScopedLocale {
 public:
  ScopedLocale(int category, const std::string& input, const std::string& charmap) : category_(category) {
    const char* old = setlocale(category, nullptr);
    old_ = old ? old : "C";
    std::string name = input + "." + charmap;
    if (setlocale(category, name.c_str())) {
      ok_ = true;
      return;
    }
    dir_.emplace();
    std::string cmd = "localedef -i " + input + " -f " + charmap + " " + dir_->path() + "/" + name + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return;
    locpath_.emplace("LOCPATH", dir_->path().c_str());
    ok_ = setlocale(category, name.c_str()) != nullptr;
  }
  ~ScopedLocale() { setlocale(category_, old_.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
  bool ok() const { return ok_; }

 private:
  int category_;
  std::string old_;
  bool ok_ = false;
  std::optional<TempDir> dir_;
  std::optional<ScopedEnv> locpath_;
};
