// Failures inside the library travel as ConvertError and become the handle's
// last-error text at the C boundary; nothing is thrown past it.
#pragma once

#include <stdexcept>
#include <string>

namespace w2xc {

class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The result file could not be written; writeErrno is the file system's reason.
class WriteError : public ConvertError {
 public:
  WriteError(const std::string& text, int error) : ConvertError(text), writeErrno(error) {}
  int writeErrno;
};

}  // namespace w2xc
