// Command lines of /key="value" pairs: built from a map, parsed back into it.
#pragma once

#include <map>
#include <string>

#include "foundation/RegEx.h"
#include "foundation/UniteBase.h"

class CCmdLineParse : public CUniteBase {
 public:
  CCmdLineParse() = default;
  // The arguments after the program path, joined by single blanks (not parsed yet).
  CCmdLineParse(int argc, const wchar_t* const* argv);
  ~CCmdLineParse() override;

  bool parse();
  // Replaces the map by the pairs found; keys lower-cased (A to Z only), values
  // as matched (quoted ones keep their quotation marks).
  bool parse(const wchar_t* text);
  void setParam(const wchar_t* key, const wchar_t* value);
  // key="value" in key order, separated by single blanks; values unescaped.
  void toString(std::wstring& out) const;

  const std::map<std::wstring, std::wstring>& params() const { return m_params; }
  const std::wstring& line() const { return m_line; }

 private:
  std::wstring m_line;
  CRegExW m_regex;
  std::map<std::wstring, std::wstring> m_params;
};
