// The GIF player: frame times with the timeline stepped by hand, hiding and
// showing, still pictures, files, and the "skin" attribute.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../support/test_support.h"
#include "AnimFixture.h"
#include "win32/files.h"

using namespace SOUI;

namespace {

class PlayerTest : public AnimFixture {
 protected:
  // A skin "name" of class gif over a GIF with these delays (frames 8 x 6).
  void DefineGif(const wchar_t* name, const std::vector<size_t>& delays) {
    std::vector<std::string> colours;
    res->Add(L"gif", name, MakeGif(8, 6, ColouredFrames(delays, colours)));
    DefineSkins(("<skins><gif name=\"" + WideToUtf8(name) + "\" src=\"" + WideToUtf8(name) + "\"/></skins>").c_str());
  }
  static std::string WideToUtf8(const std::wstring& w) { return std::string(w.begin(), w.end()); }

  SGifPlayer* CreatePlayer(const wchar_t* attrs) {
    EXPECT_TRUE(root->CreateChildrenFromXml((std::wstring(L"<gifplayer name=\"p\" ") + attrs + L"/>").c_str()));
    container.UpdateLayout();
    return root->FindChildByName2<SGifPlayer>(L"p");
  }
  // The host window shows or hides: every visible window hears it.
  void ShowHost(BOOL show) { root->SSendMessage(WM_SHOWWINDOW, show, ParentShow); }
  // Steps the timeline `ticks` times, repainting between steps as the host
  // does; returns the times (ms after the start) at which the frame changed.
  std::vector<int> Run(SGifPlayer* p, int ticks) {
    std::vector<int> changes;
    Repaint();
    for (int t = 1; t <= ticks; ++t) {
      const int before = p->GetFrame();
      container.OnNextFrame();
      Repaint();
      if (p->GetFrame() != before) {
        changes.push_back(t * 10);
        EXPECT_EQ(p->GetFrame(), p->GetSkin()->GetCurrentFrame()) << "the repaint shows the new frame";
      }
    }
    return changes;
  }
  std::wstring WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return NativePathToWide(path.c_str());
  }

  TempDir temp;
  std::filesystem::path dir{temp.path()};
};

TEST_F(PlayerTest, FrameTimesFollowTheDelaysOfTheFrameShownBefore) {
  struct {
    const wchar_t* skin;
    std::vector<size_t> delays;
    std::vector<int> changes;
  } cases[] = {
      {L"eight", {8, 8, 8, 8}, {80, 160, 240, 320, 400, 480}},
      {L"zero", {0, 0, 0}, {90, 180, 270, 360, 450, 540}},
      // Each time is that of the frame drawn before: the second frame shows
      // for 50 ms, the third for 200 ms.
      {L"mixed", {5, 20, 5, 20}, {50, 100, 300, 350, 550}},
  };
  for (const auto& c : cases) {
    DefineGif(c.skin, c.delays);
    SGifPlayer* p = CreatePlayer((std::wstring(L"skin=\"") + c.skin + L"\"").c_str());
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, container.GetTimelineHandlerCount()) << "nothing plays before it is shown";
    ShowHost(TRUE);
    EXPECT_EQ(1u, container.GetTimelineHandlerCount());
    EXPECT_EQ(c.changes, Run(p, 55)) << c.skin;
    root->DestroyChild(p);
    EXPECT_EQ(0u, container.GetTimelineHandlerCount()) << "a destroyed player leaves the timeline";
  }
}

TEST_F(PlayerTest, HidingStopsAndShowingResumesWithAFreshFrameTime) {
  DefineGif(L"eight", {8, 8, 8});
  SGifPlayer* p = CreatePlayer(L"skin=\"eight\"");
  ShowHost(TRUE);
  EXPECT_EQ(std::vector<int>{80}, Run(p, 10));  // 60 ms left of frame 1
  EXPECT_EQ(60, p->GetRemaining());

  p->SetVisible(FALSE);
  EXPECT_EQ(0u, container.GetTimelineHandlerCount());
  EXPECT_TRUE(Run(p, 30).empty());
  EXPECT_EQ(1, p->GetFrame());

  p->SetVisible(TRUE);
  EXPECT_EQ(1u, container.GetTimelineHandlerCount());
  EXPECT_EQ(80, p->GetRemaining());
  EXPECT_EQ((std::vector<int>{80, 160}), Run(p, 16));
  EXPECT_EQ(0, p->GetFrame());

  ShowHost(FALSE);  // the host hides
  EXPECT_EQ(0u, container.GetTimelineHandlerCount());
  ShowHost(TRUE);
  EXPECT_EQ(1u, container.GetTimelineHandlerCount());

  // Taken out of its tree while playing: it leaves that tree's timeline at
  // once, so the next step reaches nothing that is gone once it is released.
  root->RemoveChild(p);
  EXPECT_EQ(0u, container.GetTimelineHandlerCount());
  p->Release();
  container.OnNextFrame();
}

TEST_F(PlayerTest, APlayerOutlivingItsHostTouchesNothingOfIt) {
  DefineGif(L"three", {4, 4, 4});
  struct {
    const char* name;
    bool removeFirst;  // taken out of its tree before the host goes, or still in it
  } cases[] = {{"taken out, then the host deleted", true}, {"the host deleted under it", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* host = new ScaledContainer();
    SWindow* top = SetPlainRoot(*host, RECT{0, 0, 50, 50});
    ASSERT_TRUE(top->CreateChildrenFromXml(L"<gifplayer name=\"p\" skin=\"three\"/>"));
    auto* p = top->FindChildByName2<SGifPlayer>(L"p");
    ASSERT_NE(nullptr, p);
    top->SSendMessage(WM_SHOWWINDOW, TRUE, ParentShow);
    ASSERT_EQ(1u, host->GetTimelineHandlerCount());
    p->AddRef();
    if (c.removeFirst) {
      top->RemoveChild(p);
      p->Release();  // the tree's reference, handed over by the removal
    }
    delete host;
    EXPECT_EQ(nullptr, p->GetContainer());
    p->Release();  // the player goes last
  }
}

TEST_F(PlayerTest, AnAnimatedSkinSetAtRunTimeOverAStillOnePlaysInAVisiblePlayer) {
  res->Add(L"png", L"dot", MakePng(5, 4, 0, 0, 255, 255));
  DefineSkins(R"(<skins><gif name="dot" src="png:dot"/></skins>)");
  DefineGif(L"eight", {8, 8, 8});
  struct {
    const char* name;
    bool visible;
  } cases[] = {{"shown", true}, {"hidden", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SGifPlayer* p = CreatePlayer(L"skin=\"dot\"");
    ShowHost(TRUE);
    if (!c.visible) p->SetVisible(FALSE);
    ASSERT_EQ(0u, container.GetTimelineHandlerCount());
    EXPECT_EQ(S_FALSE, p->SetAttribute(L"skin", L"eight", FALSE));
    if (c.visible) {
      EXPECT_EQ(1u, container.GetTimelineHandlerCount());
      EXPECT_EQ((std::vector<int>{80, 160, 240}), Run(p, 24)) << "at the skin's delays";
    } else {
      EXPECT_EQ(0u, container.GetTimelineHandlerCount()) << "a hidden player waits until it is shown";
      p->SetVisible(TRUE);
      EXPECT_EQ(1u, container.GetTimelineHandlerCount());
    }
    root->DestroyChild(p);
    EXPECT_EQ(0u, container.GetTimelineHandlerCount());
  }
}

TEST_F(PlayerTest, StillPicturesNeverTakeTimelineSteps) {
  res->Add(L"png", L"dot", MakePng(5, 4, 0, 0, 255, 255));
  DefineSkins(R"(<skins><gif name="dot" src="png:dot"/></skins>)");
  DefineGif(L"three", {4, 4, 4});
  SGifPlayer* p = CreatePlayer(L"skin=\"dot\"");
  ShowHost(TRUE);
  EXPECT_EQ(0u, container.GetTimelineHandlerCount());
  const SIZE sz = p->GetDesiredSize(-1, -1);
  EXPECT_EQ(5, sz.cx);
  EXPECT_EQ(4, sz.cy);

  // Files: an animation starts playing at once in a visible player; a still
  // picture replacing it stops the steps instead of repainting every 10 ms.
  const std::wstring anim = WriteFile("anim.gif", MakeGif(6, 6, {{"red", 3}, {"blue", 3}}));
  const std::wstring still = WriteFile("still.gif", MakeGif(7, 3, {{"red", 3}}));
  ASSERT_TRUE(p->OpenGifFile(anim.c_str()));
  EXPECT_EQ(1u, container.GetTimelineHandlerCount());
  EXPECT_EQ(2, p->GetSkin()->GetStates());
  container.UpdateLayout();
  EXPECT_EQ(6, p->GetWindowRect().right - p->GetWindowRect().left) << "the player wraps its new content";
  ASSERT_TRUE(p->OpenGifFile(still.c_str()));
  EXPECT_EQ(0u, container.GetTimelineHandlerCount());
  EXPECT_TRUE(Run(p, 20).empty());

  // Failed opens leave the player as it was.
  SSkinAni* kept = p->GetSkin();
  EXPECT_FALSE(p->OpenGifFile((dir / "missing.gif").wstring().c_str()));
  EXPECT_FALSE(p->OpenApngFile(anim.c_str()));
  EXPECT_EQ(kept, p->GetSkin());

  // The same for a still skin set at run time over a playing one.
  p->SetAttribute(L"skin", L"three", FALSE);
  ShowHost(TRUE);
  EXPECT_EQ(1u, container.GetTimelineHandlerCount());
  p->SetAttribute(L"skin", L"dot", FALSE);
  EXPECT_EQ(0u, container.GetTimelineHandlerCount());
}

TEST_F(PlayerTest, AHostAtAnotherScalePlaysTheScaledAnimation) {
  container.scale = 150;
  DefineGif(L"three", {4, 4, 4});
  SGifPlayer* p = CreatePlayer(L"skin=\"three\"");
  ASSERT_NE(nullptr, p->GetSkin());
  EXPECT_EQ(150, p->GetSkin()->GetScale());
  EXPECT_EQ(3, p->GetSkin()->GetStates());
  const RECT rc = p->GetWindowRect();
  EXPECT_EQ(12, rc.right - rc.left);
  EXPECT_EQ(9, rc.bottom - rc.top);
  ShowHost(TRUE);
  EXPECT_EQ(1u, container.GetTimelineHandlerCount());
  EXPECT_EQ((std::vector<int>{40, 80}), Run(p, 8));
}

TEST_F(PlayerTest, SkinAttributeAndSize) {
  DefineGif(L"three", {4, 4, 4});
  DefineGif(L"two", {7, 7});
  DefineSkins(R"(<skins><colorrect name="rect" normal="#FF0000"/></skins>)");
  SGifPlayer* empty = CreatePlayer(L"");
  ASSERT_NE(nullptr, empty);
  EXPECT_STREQ(L"gifplayer", empty->GetObjectClass());
  EXPECT_TRUE(empty->IsClass(L"window"));
  EXPECT_EQ(0, empty->GetDesiredSize(50, 50).cx);
  empty->SetName(L"empty");

  SGifPlayer* p = CreatePlayer(L"skin=\"three\"");
  const RECT rc = p->GetWindowRect();
  EXPECT_EQ(8, rc.right - rc.left);
  EXPECT_EQ(6, rc.bottom - rc.top);
  ShowHost(TRUE);
  Run(p, 9);  // frame 2
  ASSERT_EQ(2, p->GetFrame());

  struct {
    const wchar_t* value;
    HRESULT hr;
    const wchar_t* skinAfter;
  } cases[] = {{L"no.such.skin", E_FAIL, L"three"}, {L"rect", S_FALSE, L"three"}, {L"two", S_FALSE, L"two"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.hr, p->SetAttribute(L"SKIN", c.value, FALSE)) << c.value;
    EXPECT_STREQ(c.skinAfter, p->GetSkin()->GetName()) << c.value;
  }
  // Another animation at run time starts over at frame 0 with its own time.
  EXPECT_EQ(0, p->GetFrame());
  EXPECT_EQ(70, p->GetRemaining());
  EXPECT_EQ(std::vector<int>{70}, Run(p, 10));
  // While a layout loads, taking the skin asks for layout and nothing else.
  EXPECT_EQ(S_OK, empty->SetAttribute(L"skin", L"two", TRUE));
  EXPECT_EQ(0, empty->GetRemaining());
}

}  // namespace
