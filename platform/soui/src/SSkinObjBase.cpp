/*
 * Attributes shared by all skins, plus scaling. SetAttribute handles alpha, the colourise flag,
 * scale and name, and passes every other name to SObject. Scale asks the application for a new
 * skin of the same class, copies the shared fields, sets the new scale and calls the subclass's
 * _Scale. The caller receives the new object's reference.
 */
#include "soui/SSkinObjBase.h"

#include "soui/SApp.h"
#include "soui/SAttrParse.h"

namespace SOUI {

HRESULT SSkinObjBase::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  HRESULT hr = S_OK;
  if (EqualNoCase(name, L"alpha")) {
    // The cast keeps the low eight bits, so 300 becomes 44.
    alpha_ = static_cast<BYTE>(ParseInt(value));
  } else if (EqualNoCase(name, L"enableColorize")) {
    enableColorize_ = ParseBool(value);
  } else if (EqualNoCase(name, L"scale")) {
    scale_ = ParseInt(value);
  } else if (EqualNoCase(name, L"name")) {
    SApplication* app = SApplication::getSingletonPtr();
    // With an application, the name goes through its UI definitions' string lookup.
    name_ = app ? app->GetUiDef().GetString(value) : std::wstring(value ? value : L"");
  } else {
    return SObject::SetAttribute(name, value, loading);
  }
  return AfterAttribute(name, value, loading, hr);
}

ISkinObj* SSkinObjBase::Scale(int scale) {
  SApplication* app = SApplication::getSingletonPtr();
  // The copy is created from this object's class name, and only when an application exists.
  ISkinObj* copy = app ? app->CreateSkinByName(GetObjectClass()) : nullptr;
  auto* base = dynamic_cast<SSkinObjBase*>(copy);
  // A created object that is not an SSkinObjBase is released, and null is returned.
  if (!base) {
    if (copy) copy->Release();
    return nullptr;
  }
  base->alpha_ = alpha_;
  base->colorize_ = colorize_;
  base->enableColorize_ = enableColorize_;
  base->name_ = name_;
  base->scale_ = scale;
  _Scale(copy, scale);
  return copy;
}

}  // namespace SOUI
