/*
 * Loads a UI definition resource into lookup tables and node collections, then answers queries
 * against them. Load splits the resource name (default type "uidef"), reads the root element's
 * font settings, fills name-to-value maps from the string and color sections, and copies skin,
 * style and objattr elements into documents under a single "root" element. Each section may hold
 * its entries inline or name another resource in a "src" attribute. Resolve loads that resource
 * into a holder document that lives only as long as the copy. GetString and GetColor expand
 * "@string/" and "@color/" references, and GetStyle and GetObjDefAttr search the copied nodes.
 */
#include "soui/SUiDef.h"

#include "WideText.h"
#include "soui/IResProvider.h"
#include "soui/SAttrParse.h"
#include "soui/SResProviderMgr.h"

namespace SOUI {
namespace {

// The entry's own element, or the root of the resource its "src" names.
pugi::xml_node Resolve(const SResProviderMgr& res, pugi::xml_node entry, pugi::xml_document& holder) {
  const char* src = entry.attribute("src").value();
  // An empty or absent src means the entries are the section element's own children.
  if (!*src) return entry;
  std::wstring type, name;
  SplitResName(Utf8ToWide(src).c_str(), L"values", type, name);
  // A failed load yields an empty node, so the caller's loop over its children runs zero times and
  // the section adds nothing.
  if (!res.LoadXmlDocument(holder, name.c_str(), type.c_str())) return {};
  return holder.document_element();
}

}  // namespace

BOOL SUiDef::Load(const SResProviderMgr& res, LPCWSTR defName) {
  std::wstring type, name;
  SplitResName(defName, L"uidef", type, name);
  pugi::xml_document doc;
  if (!res.LoadXmlDocument(doc, name.c_str(), type.c_str())) return FALSE;
  pugi::xml_node root = doc.document_element();
  if (pugi::xml_node font = root.child("font")) {
    if (*font.attribute("face").value()) font_.face = Utf8ToWide(font.attribute("face").value());
    // as_int falls back to the current size when the attribute's text is not a number.
    if (font.attribute("size")) font_.size = font.attribute("size").as_int(font_.size);
  }
  LoadTable(res, root.child("string"), strings_);
  LoadTable(res, root.child("color"), colors_);
  LoadNodes(res, root.child("skin"), skins_);
  LoadNodes(res, root.child("style"), styles_);
  LoadNodes(res, root.child("objattr"), objattrs_);
  return TRUE;
}

void SUiDef::LoadTable(const SResProviderMgr& res, pugi::xml_node entry, std::map<std::wstring, std::wstring>& table) {
  if (!entry) return;
  pugi::xml_document holder;
  for (pugi::xml_node n : Resolve(res, entry, holder).children()) {
    if (n.type() != pugi::node_element) continue;
    // Each child element's name is the key. A value attribute wins over text content, so <ok
    // value="Yes"/> and <ok>Yes</ok> both map ok to Yes. A repeated name overwrites the earlier
    // entry.
    table[Utf8ToWide(n.name())] = Utf8ToWide(n.attribute("value") ? n.attribute("value").value() : n.text().get());
  }
}

void SUiDef::LoadNodes(const SResProviderMgr& res, pugi::xml_node entry, pugi::xml_document& into) {
  if (!entry) return;
  pugi::xml_document holder;
  pugi::xml_node from = Resolve(res, entry, holder);
  // The first call creates the root, and later calls append under the same root.
  pugi::xml_node root = into.document_element() ? into.document_element() : into.append_child("root");
  for (pugi::xml_node n : from.children())
    if (n.type() == pugi::node_element) root.append_copy(n);
}

std::wstring SUiDef::GetString(LPCWSTR value) const {
  std::wstring v = value ? value : L"";
  static const std::wstring prefix = L"@string/";
  // Text without the prefix comes back unchanged, and an unknown key returns the whole reference,
  // so "@string/none" stays "@string/none".
  if (v.compare(0, prefix.size(), prefix) != 0) return v;
  auto it = strings_.find(v.substr(prefix.size()));
  return it == strings_.end() ? v : it->second;
}

bool SUiDef::GetColor(LPCWSTR value, COLORREF& color) const {
  std::wstring v = value ? value : L"";
  static const std::wstring prefix = L"@color/";
  if (v.compare(0, prefix.size(), prefix) == 0) {
    auto it = colors_.find(v.substr(prefix.size()));
    // An unknown color name fails here instead of handing the reference text to ParseColor.
    if (it == colors_.end()) return false;
    v = it->second;
  }
  return ParseColor(v.c_str(), color);
}

pugi::xml_node SUiDef::GetStyle(LPCWSTR name) const {
  std::string n = WideToUtf8(name ? name : L"");
  for (pugi::xml_node c : styles_.document_element().children())
    if (n == c.attribute("name").value()) return c;
  return {};
}

pugi::xml_node SUiDef::GetObjDefAttr(LPCWSTR className) const {
  for (pugi::xml_node c : objattrs_.document_element().children())
    if (EqualNoCase(Utf8ToWide(c.name()).c_str(), className)) return c;
  return {};
}

}  // namespace SOUI
