// Registered window messages: one number per name for the life of the process.
#include <cwctype>
#include <map>
#include <mutex>
#include <string>

#include "win32/messages.h"

UINT RegisterWindowMessageW(LPCWSTR name) {
  if (!name || !*name) return 0;
  static std::mutex lock;
  static std::map<std::wstring, UINT> numbers;
  std::wstring key(name);
  for (wchar_t& c : key) c = towlower(c);
  std::lock_guard<std::mutex> guard(lock);
  auto it = numbers.find(key);
  if (it != numbers.end()) return it->second;
  const UINT number = 0xC000 + static_cast<UINT>(numbers.size());
  if (number > 0xFFFF) return 0;
  numbers.emplace(key, number);
  return number;
}
