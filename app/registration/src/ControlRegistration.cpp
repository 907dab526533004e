#include "app/ControlRegistration.h"

#include "app/SShellNotifyIcon.h"
#include "controls/SCaptionEx.h"
#include "controls/SCtrlPart.h"
#include "controls/SGifPlayer.h"
#include "controls/SHeaderCtrlEx.h"
#include "controls/SImageWndEx.h"
#include "controls/SMCListViewEx.h"
#include "controls/SSkinGif.h"
#include "controls/SWkeWebkit.h"
#include "soui/SAttrParse.h"

namespace app {
namespace {

template <class T>
OwnClassRow Row() {
  return OwnClassRow{T::GetClassName(), std::make_shared<SOUI::TplSObjectFactory<T>>()};
}

}  // namespace

const std::vector<OwnClassRow>& OwnClassTable() {
  // The program's order; "skinani" has no factory: it is only a base.
  static const std::vector<OwnClassRow> table = {
      Row<SOUI::SMCListViewEx>(),
      Row<SOUI::SHeaderCtrlEx>(),
      Row<SOUI::SCtrlPart>(),
      Row<SOUI::SCaptionEx>(),
      Row<SOUI::SWkeWebkit>(),
      Row<SOUI::SShellNotifyIcon>(),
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
