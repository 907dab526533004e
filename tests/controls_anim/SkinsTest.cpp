// Animated skins: frames and delays from a GIF, the resource names of
// "src", the draw-state table, scaled copies and the failures that leave a
// skin empty.
#include "AnimFixture.h"

using namespace SOUI;

namespace {

class SkinsTest : public AnimFixture {
 protected:
  void SetUp() override {
    AnimFixture::SetUp();
    // Four frames serve every case but the twelve-frame one; the pictures are
    // made once for the whole program (tests/support/test_pictures.h).
    gif4 = MakeGif(8, 6, ColouredFrames(std::vector<size_t>(4, 10), names));
    res->Add(L"GIF", L"LOADING_GIF", gif4);
    res->Add(L"gif", L"empty", {});
    res->Add(L"png", L"still", MakePng(5, 4, 0, 0, 255, 255));
  }
  // Draws the skin into a 16 x 12 target and returns the target's picture.
  SAutoRefPtr<IRenderTarget> DrawInto(ISkinObj* skin, const RECT& rc, int state) {
    SAutoRefPtr<IRenderTarget> rt;
    app->GetRenderFactory()->CreateRenderTarget(&rt, 16, 12);
    skin->Draw(rt, rc, state);
    return rt;
  }

  std::vector<std::string> names;
  std::vector<uint8_t> gif4;
};

TEST_F(SkinsTest, GifFramesDelaysAndClass) {
  res->Add(L"GIF", L"LOADING_GIF", MakeGif(8, 6, ColouredFrames(std::vector<size_t>(12, 10), names)));
  DefineSkins(R"(<skins><gif name="spin" src="gif:LOADING_GIF" alpha="0x80"/></skins>)");
  SSkinAni* skin = PoolSkin(L"spin");
  ASSERT_NE(nullptr, skin);
  EXPECT_STREQ(L"gif", skin->GetObjectClass());
  EXPECT_EQ(SOUI::Skin, skin->GetObjectType());
  for (const wchar_t* cls : {L"gif", L"skinani", L"SKINOBJBASE"}) EXPECT_TRUE(skin->IsClass(cls)) << cls;
  EXPECT_FALSE(skin->IsClass(L"imglist"));
  EXPECT_EQ(0x80, skin->GetAlpha());

  ASSERT_EQ(12, skin->GetStates());
  for (int i = 0; i < 12; ++i) {
    const SSkinAni::AniFrame* f = skin->GetFrame(i);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(10, f->delay);
    ASSERT_TRUE(f->bitmap);
    EXPECT_EQ(8u, f->bitmap->Width());
    EXPECT_EQ(6u, f->bitmap->Height());
    EXPECT_EQ(FrameColour(i), PixelOf(f->bitmap, 7, 5)) << i;
  }
  EXPECT_EQ(nullptr, skin->GetFrame(12));
  const SIZE sz = skin->GetSkinSize();
  EXPECT_EQ(8, sz.cx);
  EXPECT_EQ(6, sz.cy);
  EXPECT_EQ(10, skin->GetCurrentFrameDelay());
}

TEST_F(SkinsTest, ComposedFramesAreTransparentWherePremultiplied) {
  // Frame 0 is all transparent; frame 1 paints a red 2 x 2 square over it:
  // the pixels it leaves keep alpha 0 and, premultiplied, colour 0.
  auto gif = MakeGif(4, 4, {{"transparent", 3}, {"red", 3, 2, 2, 1, 1}});
  SAutoRefPtr<SSkinGif> skin;
  skin.Attach(new SSkinGif());
  ASSERT_EQ(2, skin->LoadMemory(gif.data(), gif.size()));
  EXPECT_EQ(0u, PixelOf(skin->GetFrame(1)->bitmap, 0, 0));
  EXPECT_EQ(0xFFFF0000u, PixelOf(skin->GetFrame(1)->bitmap, 2, 2));
  EXPECT_EQ(4u, skin->GetFrame(1)->bitmap->Width());
}

TEST_F(SkinsTest, SourceNamesAndEmptyResources) {
  struct {
    const wchar_t* src;
    int frames;
  } cases[] = {{L"LOADING_GIF", 4}, {L"gif:loading_gif", 4}, {L"GIF:Loading_Gif", 4}, {L"png:loading_gif", 0},
               {L"gif:empty", 0},    {L"gif:missing", 0},      {L"png:still", 1}};
  for (const auto& c : cases) {
    SAutoRefPtr<SSkinGif> skin;
    skin.Attach(new SSkinGif());
    EXPECT_EQ(S_OK, skin->SetAttribute(L"SRC", c.src, TRUE)) << c.src;
    EXPECT_EQ(c.frames, skin->GetStates()) << c.src;
  }
  // A still picture: one frame without delay, and no animation delay to report.
  SAutoRefPtr<SSkinGif> still;
  still.Attach(new SSkinGif());
  still->SetAttribute(L"src", L"png:still", TRUE);
  EXPECT_EQ(0, still->GetFrame(0)->delay);
  EXPECT_EQ(-1, still->GetCurrentFrameDelay());
  still->SelectFrame(0);
  EXPECT_EQ(0, still->GetCurrentFrame());
}

TEST_F(SkinsTest, DrawStateTable) {
  SAutoRefPtr<SSkinGif> skin;
  skin.Attach(new SSkinGif());
  ASSERT_EQ(4, skin->LoadMemory(gif4.data(), gif4.size()));
  struct {
    int state;
    int current;  // after the draw, and the frame drawn
  } steps[] = {{-1, 0}, {3, 3}, {4, 3}, {-1, 3}, {-2, 3}, {1, 1}, {0, 0}};
  for (const auto& s : steps) {
    auto rt = DrawInto(skin, RECT{0, 0, 8, 6}, s.state);
    EXPECT_EQ(s.current, skin->GetCurrentFrame()) << s.state;
    EXPECT_EQ(FrameColour(s.current), PixelOf(rt->GetCurrentBitmap(), 4, 3)) << s.state;
    EXPECT_EQ(0u, PixelOf(rt->GetCurrentBitmap(), 9, 3));  // nothing outside the rectangle
  }
  // A larger rectangle stretches the frame over all of it.
  auto rt = DrawInto(skin, RECT{0, 0, 16, 12}, 2);
  EXPECT_EQ(FrameColour(2), PixelOf(rt->GetCurrentBitmap(), 15, 11));
  EXPECT_EQ(FrameColour(2), PixelOf(rt->GetCurrentBitmap(), 0, 0));
  // SelectFrame takes only indexes inside the table.
  skin->SelectFrame(3);
  EXPECT_EQ(3, skin->GetCurrentFrame());
  skin->SelectFrame(4);
  EXPECT_EQ(3, skin->GetCurrentFrame());

  // The skin's own alpha applies to the draw without one.
  skin->SetAttribute(L"alpha", L"0", TRUE);
  rt = DrawInto(skin, RECT{0, 0, 8, 6}, -1);
  EXPECT_EQ(0u, PixelOf(rt->GetCurrentBitmap(), 4, 3));
}

TEST_F(SkinsTest, ScaledCopyKeepsTheFrames) {
  DefineSkins(R"(<skins><gif name="spin" src="LOADING_GIF"/></skins>)");
  SSkinAni* base = PoolSkin(L"spin");
  ASSERT_NE(nullptr, base);
  base->SelectFrame(2);
  SSkinAni* big = PoolSkin(L"spin", 150);
  ASSERT_NE(nullptr, big);
  ASSERT_NE(base, big);
  EXPECT_EQ(150, big->GetScale());
  ASSERT_EQ(4, big->GetStates());
  EXPECT_EQ(2, big->GetCurrentFrame());
  const SIZE sz = big->GetSkinSize();
  EXPECT_EQ(12, sz.cx);
  EXPECT_EQ(9, sz.cy);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(10, big->GetFrame(i)->delay);
    EXPECT_EQ(FrameColour(i), PixelOf(big->GetFrame(i)->bitmap, 6, 4)) << i;
  }
  // Frames are the copy's own: drawing one does not move the original.
  auto rt = DrawInto(big, RECT{0, 0, 12, 9}, 3);
  EXPECT_EQ(FrameColour(3), PixelOf(rt->GetCurrentBitmap(), 11, 8));
  EXPECT_EQ(2, base->GetCurrentFrame());
}

TEST_F(SkinsTest, FailuresLeaveTheSkinAsItWas) {
  SAutoRefPtr<SSkinGif> skin;
  skin.Attach(new SSkinGif());
  EXPECT_EQ(0, skin->GetSkinSize().cx);
  auto rt = DrawInto(skin, RECT{0, 0, 16, 12}, -1);  // draws nothing, and does not crash
  EXPECT_EQ(0u, PixelOf(rt->GetCurrentBitmap(), 3, 3));

  ASSERT_EQ(4, skin->LoadMemory(gif4.data(), gif4.size()));
  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(0, skin->LoadMemory(text.data(), text.size()));
  EXPECT_EQ(0, skin->LoadMemory(nullptr, 0));
  EXPECT_EQ(0, skin->LoadFile(L"/nonexistent/spin.gif"));
  EXPECT_EQ(4, skin->GetStates());

  // A shorter animation replaces the table and never leaves the current frame past its end.
  skin->SelectFrame(3);
  auto two = MakeGif(3, 3, {{"red", 0}, {"blue", 0}});
  EXPECT_EQ(2, skin->LoadMemory(two.data(), two.size()));
  EXPECT_EQ(0, skin->GetCurrentFrame());
  EXPECT_EQ(0, skin->GetCurrentFrameDelay());

  // The plain animated skin loads nothing.
  SAutoRefPtr<SSkinAni> plain;
  plain.Attach(new SSkinAni());
  EXPECT_EQ(0, plain->LoadMemory(gif4.data(), gif4.size()));
  EXPECT_EQ(0, plain->GetStates());

  // Without the picture library running nothing loads.
  Gdiplus::GdiplusShutdown(token);
  SAutoRefPtr<SSkinGif> late;
  late.Attach(new SSkinGif());
  EXPECT_EQ(0, late->LoadMemory(gif4.data(), gif4.size()));
  Gdiplus::GdiplusStartupInput in;
  Gdiplus::GdiplusStartup(&token, &in, nullptr);
}

}  // namespace
