#include "foundation/CmdLineParse.h"

#include <vector>

#include "foundation/ProgramTexts.h"

namespace {

// A key from "/" to the last "=" of its run of non-blanks that still leaves a
// value; the value is a quoted text or a run of non-blanks (maybe empty).
const wchar_t kPairPattern[] = L"(/\\S+)\\s*=(\".+?\"|\\S*)";

}  // namespace

CCmdLineParse::CCmdLineParse(int argc, const wchar_t* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (i > 1) m_line += L' ';
    m_line += argv[i] ? argv[i] : L"";
  }
}

CCmdLineParse::~CCmdLineParse() { m_params.clear(); }

bool CCmdLineParse::parse() { return parse(m_line.c_str()); }

bool CCmdLineParse::parse(const wchar_t* text) {
  m_params.clear();
  std::wstring source = text ? text : L"";
  std::vector<std::vector<std::wstring>> matches;
  if (!m_regex.fetchAll(matches, kPairPattern, source)) {
    setLastError(L"Err:无法解析命令行参数\r\n%s", source.c_str());
    return false;
  }
  for (const auto& m : matches) {
    std::wstring key = m[1];
    ToLowerAscii(key.data());  // only A to Z change, whatever the process locale
    m_params[key] = m[2];
  }
  return true;
}

void CCmdLineParse::setParam(const wchar_t* key, const wchar_t* value) {
  m_params[key ? key : L""] = value ? value : L"";
}

void CCmdLineParse::toString(std::wstring& out) const {
  out.clear();
  for (const auto& [key, value] : m_params) {
    if (!out.empty()) out += L' ';
    out += key + L"=\"" + value + L"\"";
  }
}
