// The toolkit as the program starts it: the loading animation really has
// its frames, the program's own classes are there, and what is not shipped
// (the toolkit's system resources, the web engine) is passed over silently.
#include <gtest/gtest.h>

#include "app/ProgramToolkit.h"
#include "controls/SCtrlPart.h"
#include "controls/SGifPlayer.h"
#include "controls/SSkinGif.h"
#include "gdiplus/gdiplus.h"
#include "win32/drivers.h"
#include "win32/msgbox.h"
#include "win32/win32_testing.h"

namespace {

TEST(ProgramToolkitTest, StartedToolkitDecodesTheLoadingAnimationAndKeepsQuiet) {
  Win32StartHeadlessDriver();
  SetMessageBoxScript({IDOK, IDOK});  // a box would be recorded
  {
    ProgramToolkit toolkit;
    ASSERT_TRUE(toolkit.Start(nullptr));
    EXPECT_TRUE(Gdiplus::IsGdiplusStarted());
    EXPECT_FALSE(toolkit.HasSystemResources());  // not shipped
    EXPECT_FALSE(toolkit.IsWebEngineLoaded());   // not shipped

    auto* gif = dynamic_cast<SOUI::SSkinGif*>(toolkit.App()->GetSkin(L"_skin.gif.loading"));
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->GetStates(), 24);
    EXPECT_GT(gif->GetSkinSize().cx, 0);

    SOUI::SWindow* part = toolkit.App()->CreateWindowByName(L"part");
    EXPECT_NE(dynamic_cast<SOUI::SCtrlPart*>(part), nullptr);
    if (part) part->Release();
    SOUI::SWindow* player = toolkit.App()->CreateWindowByName(L"gifplayer");
    EXPECT_NE(dynamic_cast<SOUI::SGifPlayer*>(player), nullptr);
    if (player) player->Release();
  }
  EXPECT_FALSE(Gdiplus::IsGdiplusStarted());
  EXPECT_TRUE(TakeMessageBoxCalls().empty());
  SetMessageBoxScript({});
  Win32UseDriver(nullptr);
}

}  // namespace
