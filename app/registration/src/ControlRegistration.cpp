#include "app/ControlRegistration.h"

#include "controls/SCaptionEx.h"
#include "controls/SCtrlPart.h"
#include "controls/SGifPlayer.h"
#include "controls/SImageWndEx.h"
#include "controls/SSkinGif.h"
#include "soui/SAttrParse.h"

namespace app {
namespace {

template <class T>
OwnClassRow Row() {
  return OwnClassRow{T::GetClassName(), std::make_shared<SOUI::TplSObjectFactory<T>>()};
}

}  // namespace

const std::vector<OwnClassRow>& OwnClassTable() {
  // The multi-column list "mclistviewex" and the header "header2" go first,
  // the web view "wkeWebkit" and the tray icon "shellnotifyicon" after
  // "captionex", the image window "imgex" before "gifplayer", each as its
  // class joins the program. "skinani" has no factory: it is only a base.
  static const std::vector<OwnClassRow> table = {
      Row<SOUI::SCtrlPart>(),
      Row<SOUI::SCaptionEx>(),
      Row<SOUI::SImageWndEx>(),
      Row<SOUI::SGifPlayer>(),
      Row<SOUI::SSkinGif>(),
  };
  return table;
}

void RegisterOwnClasses(SOUI::SObjectFactoryMgr& factories, const std::function<void()>& loadWebEngine) {
  for (const OwnClassRow& row : OwnClassTable()) {
    // A name that is taken keeps its factory; the result is not needed.
    factories.RegisterFactory(*row.factory, false);
    if (SOUI::EqualNoCase(row.xmlName, L"captionex") && loadWebEngine) loadWebEngine();
  }
}

}  // namespace app
