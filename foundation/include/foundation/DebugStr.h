// printf-style output to the debugger (standard error on this system).
#pragma once

class CDebugStr {
 public:
  virtual ~CDebugStr() = default;

  static void Print(const wchar_t* format, ...);
  // Print, then "\r\n" as a separate output.
  static void PrintLine(const wchar_t* format, ...);
};
