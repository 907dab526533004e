// Until the program's own part container joins the build, the "part"
// elements of the main window are plain windows that load the layout named
// by their "src" attribute. Their code-behind objects come later.
#pragma once

#include <string>

#include "soui/SWnd.h"

class CPartStandIn : public SOUI::SWindow {
  SOUI_CLASS_NAME_EX(CPartStandIn, SOUI::SWindow, L"part", SOUI::Window)
 public:
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  BOOL CreateChildren(pugi::xml_node node) override;

 private:
  std::wstring src_;
};

// Registers the stand-in unless a "part" class is registered already.
void RegisterPartStandIn();
