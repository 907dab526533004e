/*
 * Reference counting, attribute dispatch and XML initialisation shared by toolkit objects.
 * InitFromXml converts each attribute from UTF-8 to wide text and passes it to the virtual
 * SetAttribute with loading TRUE. After all attributes it calls OnInitFinished once.
 */
#include "soui/SObject.h"

#include "WideText.h"
#include "soui/SAttrParse.h"

namespace SOUI {

long SObject::Release() {
  long left = --ref_;
  // OnFinalRelease runs only on the call that brings the count to zero.
  if (left == 0) OnFinalRelease();
  return left;
}

HRESULT SObject::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  // The base class knows no attributes, so it reports E_FAIL through the AfterAttribute hook.
  return AfterAttribute(name, value, loading, E_FAIL);
}

BOOL SObject::InitFromXml(pugi::xml_node node) {
  if (!node) return FALSE;
  for (pugi::xml_attribute attr : node.attributes()) {
    std::wstring name = Utf8ToWide(attr.name());
    std::wstring value = Utf8ToWide(attr.value());
    SetAttribute(name.c_str(), value.c_str(), TRUE);
  }
  OnInitFinished(node);
  return TRUE;
}

bool SObject::ClassNameIs(LPCWSTR a, LPCWSTR b) { return EqualNoCase(a, b); }

}  // namespace SOUI
