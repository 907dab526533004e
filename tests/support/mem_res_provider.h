// Toolkit resources held in memory for tests; every lookup is recorded.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "soui/IResProvider.h"
#include "soui/SAttrParse.h"

class MemResProvider : public SOUI::TObjRefImpl<SOUI::IResProvider> {
 public:
  // Replaces any earlier entry for the same key; keys are lowercased, so type and name match
  // regardless of case.
  void Put(const std::wstring& type, const std::wstring& name, const std::string& xml) {
    items_[Key(type.c_str(), name.c_str())] = xml;
  }
  BOOL HasResource(LPCWSTR type, LPCWSTR name) override {
    // Only HasResource records into asked; the size and buffer reads do not.
    asked.emplace_back(type, name);
    return items_.count(Key(type, name)) > 0;
  }
  size_t GetRawBufferSize(LPCWSTR type, LPCWSTR name) override {
    auto it = items_.find(Key(type, name));
    // Gives 0 for an unknown resource.
    return it == items_.end() ? 0 : it->second.size();
  }
  BOOL GetRawBuffer(LPCWSTR type, LPCWSTR name, LPVOID buffer, size_t size) override {
    auto it = items_.find(Key(type, name));
    // Fails when the buffer is smaller than the stored text. The copy adds no terminator.
    if (it == items_.end() || size < it->second.size()) return FALSE;
    std::copy(it->second.begin(), it->second.end(), static_cast<char*>(buffer));
    return TRUE;
  }
  // (type, name) of every lookup, in order.
  std::vector<std::pair<std::wstring, std::wstring>> asked;

 private:
  static std::pair<std::wstring, std::wstring> Key(LPCWSTR type, LPCWSTR name) {
    return {SOUI::ToLower(type), SOUI::ToLower(name)};
  }
  std::map<std::pair<std::wstring, std::wstring>, std::string> items_;
};
