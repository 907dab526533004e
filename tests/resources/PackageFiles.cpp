/*
 * Reads the UI package out of the executable's compiled resources for the tests, through one
 * resource manager shared by every call. Bytes, Has and LoadXml all go through Resources(), and
 * LoadXml also reports a parse failure to the running test. Wide and Narrow convert between UTF-8
 * and wide text with the Win32 code-page calls.
 */
#include "PackageFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "soui/SResProviderMgr.h"
#include "soui/SResProviderPE.h"
#include "win32/codepage.h"

namespace pkg {
namespace {

SOUI::SResProviderMgr& Resources() {
  // Built on first use and never freed, so every test in the process shares one manager.
  static SOUI::SResProviderMgr* mgr = [] {
    auto* m = new SOUI::SResProviderMgr;
    auto* pe = new SOUI::SResProviderPE;
    pe->Init(nullptr, 0);
    m->AddResProvider(pe);
    pe->Release();
    return m;
  }();
  return *mgr;
}

}  // namespace

// Layout names in package order; this order decides which layout's controls count as first
// occurrences.
const std::vector<std::wstring> kLayouts = {
    L"XML_MAINWND",       L"DLG_HOMEPAGE",     L"PAGE_OPERATION", L"PAGE_OPERATION_SET",
    L"PART_MAIN_CAPTION", L"PART_MAIN_BOTTOM", L"XML_LOADING",    L"XML_PROGRESS",
    L"XML_OUTPUT",        L"XML_TIP",          L"XML_ABOUTUS",    L"XML_FLOW"};

std::vector<unsigned char> Bytes(const std::wstring& type, const std::wstring& name) {
  return Resources().GetRawBytes(type.c_str(), name.c_str());
}

bool Has(const std::wstring& type, const std::wstring& name) {
  return Resources().HasResource(type.c_str(), name.c_str());
}

bool LoadXml(pugi::xml_document& doc, const std::wstring& type, const std::wstring& name) {
  std::vector<unsigned char> bytes = Bytes(type, name);
  // parse_comments keeps comments as nodes, so callers walking children meet them too.
  pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_comments);
  EXPECT_TRUE(parsed) << Narrow(type) << ":" << Narrow(name) << ": " << parsed.description() << " at "
                      << parsed.offset;
  // Returns false on a parse failure, leaving the caller free to continue or assert.
  return bool(parsed);
}

pugi::xml_node FindNamed(const pugi::xml_document& doc, const char* name) {
  // The first node in document order whose name attribute matches. Nodes without the attribute
  // compare as an empty value.
  return doc.find_node([name](pugi::xml_node n) { return std::string(n.attribute("name").value()) == name; });
}

std::wstring Wide(const std::string& utf8) {
  // UTF-8 never yields more UTF-16 units than it has bytes, so utf8.size() is room enough. A
  // failed conversion (n == 0) leaves an empty string.
  std::wstring out(utf8.size(), L'\0');
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(),
                              static_cast<int>(out.size()));
  out.resize(n > 0 ? n : 0);
  return out;
}

std::string Narrow(const std::wstring& wide) {
  // Four bytes per UTF-16 unit covers the worst case.
  std::string out(wide.size() * 4, '\0');
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(),
                              static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? n : 0);
  return out;
}

std::string Lower(std::string text) {
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace pkg
