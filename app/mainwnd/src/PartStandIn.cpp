/*
 * Window class CPartStandIn takes a "src" attribute naming a layout resource. When it creates its
 * children, it loads that XML through the application and builds the children under its "include"
 * node, then the children of its own node. "src" must be set before CreateChildren runs, or
 * nothing is loaded. RegisterPartStandIn makes the class known to the application, and does
 * nothing without one.
 */
#include "app/PartStandIn.h"

#include <cwchar>

#include "soui/IResProvider.h"
#include "soui/SApp.h"

HRESULT CPartStandIn::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  if (name && std::wcscmp(name, L"src") == 0) {
    src_ = value ? value : L"";
    return S_OK;
  }
  return SOUI::SWindow::SetAttribute(name, value, loading);
}

BOOL CPartStandIn::CreateChildren(pugi::xml_node node) {
  BOOL ok = TRUE;
  SOUI::SApplication* app = SOUI::SApplication::getSingletonPtr();
  if (!src_.empty() && app) {
    std::wstring type, name;
    SOUI::SplitResName(src_.c_str(), L"LAYOUT", type, name);
    pugi::xml_document doc;
    // A failed load or build makes the result FALSE, but the node's own children are still
    // created.
    ok = app->LoadXmlDocument(doc, name.c_str(), type.c_str()) && SOUI::SWindow::CreateChildren(doc.child("include"));
  }
  return SOUI::SWindow::CreateChildren(node) && ok;
}

void RegisterPartStandIn() {
  if (SOUI::SApplication* app = SOUI::SApplication::getSingletonPtr()) app->RegisterWindowClass<CPartStandIn>();
}
