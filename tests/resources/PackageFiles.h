// Reading the UI package as the executable holds it (compiled resources).
#pragma once

#include <string>
#include <vector>

#include <pugixml.hpp>

namespace pkg {

extern const std::vector<std::wstring> kLayouts;

std::vector<unsigned char> Bytes(const std::wstring& type, const std::wstring& name);
bool Has(const std::wstring& type, const std::wstring& name);
// Loads "type:name" as XML; fails the calling test when it does not parse.
bool LoadXml(pugi::xml_document& doc, const std::wstring& type, const std::wstring& name);
// The first element of the document whose "name" attribute is name.
pugi::xml_node FindNamed(const pugi::xml_document& doc, const char* name);
std::wstring Wide(const std::string& utf8);
std::string Narrow(const std::wstring& wide);
std::string Lower(std::string text);

}  // namespace pkg
