// The initial UI definition: default font, named strings, colours, skin and
// style definitions, and default attributes by class.
//
// Format of the definition resource:
//   <uidef>
//     <font face="..." size="14"/>
//     <string src="values:string"/>  (or the entries inline)
//     <color src="values:color"/>
//     <skin src="values:skin"/>
//     <style src="values:style"/>
//     <objattr src="..."/>
//   </uidef>
// A values resource holds its entries under a root of the same name:
//   <string><title value="..."/></string>, <color><red value="#FF0000"/></color>,
//   <skin><imglist name="..." src="png:..." states="4"/></skin>,
//   <style><class name="..." attr="..."/></style>, <objattr><imgbtn cursor="hand"/></objattr>.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "win32/types.h"

namespace SOUI {

class SResProviderMgr;

struct SDefFont {
  std::wstring face = L"微软雅黑";
  int size = 14;
};

class SUiDef {
 public:
  // Loads the definition (resource "type:name", e.g. "uidef:xml_init").
  BOOL Load(const SResProviderMgr& res, LPCWSTR defName);
  const SDefFont& GetDefFont() const { return font_; }
  void SetDefFont(const SDefFont& font) { font_ = font; }

  // "@string/name" becomes the string's text; anything else stays as it is.
  std::wstring GetString(LPCWSTR value) const;
  // "@color/name" or a colour text; false when neither reads as a colour.
  bool GetColor(LPCWSTR value, COLORREF& color) const;
  void SetString(LPCWSTR name, LPCWSTR value) { strings_[name] = value; }
  void SetColor(LPCWSTR name, LPCWSTR value) { colors_[name] = value; }

  // The style element named name, or an empty node.
  pugi::xml_node GetStyle(LPCWSTR name) const;
  // Skin definitions, in document order, for the skin pool.
  pugi::xml_node GetSkinDefs() const { return skins_.document_element().first_child(); }
  // Default attributes of one class name (not merged with its bases).
  pugi::xml_node GetObjDefAttr(LPCWSTR className) const;

 private:
  void LoadTable(const SResProviderMgr& res, pugi::xml_node entry, std::map<std::wstring, std::wstring>& table);
  void LoadNodes(const SResProviderMgr& res, pugi::xml_node entry, pugi::xml_document& into);
  SDefFont font_;
  std::map<std::wstring, std::wstring> strings_;
  std::map<std::wstring, std::wstring> colors_;
  pugi::xml_document skins_;
  pugi::xml_document styles_;
  pugi::xml_document objattrs_;
};

}  // namespace SOUI
