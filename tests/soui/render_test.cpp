/*
 * Tests the render target directly: fills, frames, lines, clipping and viewport offset, bitmap
 * expand modes, nine-patch drawing, text measurement and wrapping, and skins. RenderFixture owns
 * one factory and one target. Target() replaces the target with a new one whose untouched pixels
 * read as kClear, and At() flushes the cairo surface before reading a pixel. SkinFixture adds an
 * SApplication built on the same factory, with the executable's resources and the "uidef:xml_init"
 * definition.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "soui/IRender.h"
#include "soui/SApp.h"
#include "soui/SResProviderPE.h"
#include "soui/SSkinImgList.h"

using namespace SOUI;

namespace {

using Px = uint32_t;  // premultiplied ARGB as cairo stores it
// kClear is zero in every channel, meaning fully transparent.
constexpr Px kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF, kClear = 0;

class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateRenderFactory(&factory));
    Target(20, 20);
  }
  void TearDown() override {
    if (rt) rt->Release();
    if (factory) factory->Release();
  }
  void Target(int w, int h) {
    // The old target is released before its replacement is created.
    if (rt) rt->Release();
    ASSERT_TRUE(factory->CreateRenderTarget(&rt, w, h));
  }
  Px At(int x, int y) {
    IBitmap* bmp = rt->GetCurrentBitmap();
    // Cairo requires a flush before surface memory is read directly, or pending drawing may not be
    // there yet.
    cairo_surface_flush(cairo_get_target(rt->GetCairo()));
    return static_cast<const Px*>(bmp->GetPixelBits())[y * bmp->Width() + x];
  }
  // A bitmap of w x h from premultiplied pixels.
  IBitmap* Bitmap(int w, int h, const Px* px) {
    IBitmap* bmp = nullptr;
    factory->CreateBitmap(&bmp);
    bmp->Init(w, h, px);
    return bmp;
  }
  int CountPixels(RECT area, bool inside) {
    int n = 0;
    for (int y = 0; y < (int)rt->GetSize().cy; ++y)
      for (int x = 0; x < (int)rt->GetSize().cx; ++x) {
        bool in = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
        // Counts non-clear pixels over the whole target, either inside the area or outside it,
        // depending on the flag.
        if (in == inside && At(x, y) != kClear) ++n;
      }
    return n;
  }

  IRenderFactory* factory = nullptr;
  IRenderTarget* rt = nullptr;
};

}  // namespace

TEST_F(RenderFixture, FillsFramesClipsAndOffsets) {
  rt->FillSolidRect(RECT{0, 0, 20, 20}, RGBA(255, 0, 0, 255));
  EXPECT_EQ(kRed, At(19, 19));
  rt->FillSolidRect(RECT{0, 0, 10, 20}, RGBA(0, 0, 0, 0));  // sets, does not blend
  EXPECT_EQ(kClear, At(5, 5));
  rt->FillRectangle(RECT{0, 0, 10, 10}, RGBA(0, 0, 255, 128));  // blends
  // Half-alpha blue over a clear pixel becomes premultiplied 0x80000080. OR-ing 0xFF into the blue
  // byte hides rounding there, while alpha, red and green are compared exactly.
  EXPECT_EQ(0x800000FFu, At(5, 5) | 0x000000FF);

  Target(20, 20);
  IPen* pen = nullptr;
  factory->CreatePen(&pen, PS_SOLID, RGBA(0, 255, 0, 255), 1);
  IPen* old = rt->SelectPen(pen);
  if (old) old->Release();
  pen->Release();
  // The 1-pixel frame of {2,2,12,12} covers columns 2 and 11, so it lies inside the right and
  // bottom edges and leaves the interior clear.
  rt->DrawRectangle(RECT{2, 2, 12, 12});
  EXPECT_EQ(kGreen, At(2, 2));
  EXPECT_EQ(kGreen, At(11, 7));
  EXPECT_EQ(kClear, At(12, 7));
  EXPECT_EQ(kClear, At(7, 7));

  const POINT line[] = {{0, 15}, {19, 15}};
  rt->DrawLines(line, 2);
  EXPECT_EQ(kGreen, At(10, 15));
  // A 1-pixel line along y = 15 covers only that row.
  EXPECT_EQ(kClear, At(10, 16));

  Target(20, 20);
  rt->PushClipRect(RECT{5, 5, 10, 10});
  rt->OffsetViewportOrg(2, 0);  // the clip stays where it was set
  rt->FillRectangle(RECT{0, 0, 20, 20}, RGBA(255, 255, 255, 255));
  rt->PopClip();
  // The fill shows only inside the clip, columns and rows 5..9.
  EXPECT_EQ(kWhite, At(5, 5));
  EXPECT_EQ(kClear, At(4, 5));
  EXPECT_EQ(kClear, At(10, 9));
  // The viewport offset of 2 is still in force after the clip is popped, so this pixel lands at x
  // = 2.
  rt->FillRectangle(RECT{0, 0, 1, 1}, RGBA(255, 0, 0, 255));
  EXPECT_EQ(kRed, At(2, 0));  // offset by the viewport
  EXPECT_EQ(kClear, At(0, 0));
}

TEST_F(RenderFixture, BitmapsStretchTileCentreAndBlend) {
  const Px quad[4] = {kRed, kGreen, kBlue, kWhite};
  IBitmap* bmp = Bitmap(2, 2, quad);
  Target(8, 8);
  // Each source pixel stretches over a 4 by 4 block, and the sample points 1 and 6 sit well inside
  // those blocks.
  rt->DrawBitmapEx(RECT{0, 0, 8, 8}, bmp, RECT{0, 0, 2, 2}, MakeExpandMode(EM_STRETCH, 0));
  EXPECT_EQ(kRed, At(1, 1));
  EXPECT_EQ(kGreen, At(6, 1));
  EXPECT_EQ(kBlue, At(1, 6));
  EXPECT_EQ(kWhite, At(6, 6));

  Target(8, 8);
  // The source row red, green repeats across 8 columns, so even columns are red and odd columns
  // green. Row 2 lies outside the destination.
  rt->DrawBitmapEx(RECT{0, 0, 8, 2}, bmp, RECT{0, 0, 2, 1}, EM_TILE);  // red green red green ...
  EXPECT_EQ(kRed, At(4, 0));
  EXPECT_EQ(kGreen, At(7, 1));
  EXPECT_EQ(kClear, At(0, 2));

  Target(8, 8);
  // The unscaled 2 by 2 picture is centred in 8 by 8, so it covers columns and rows 3..4.
  rt->DrawBitmapEx(RECT{0, 0, 8, 8}, bmp, RECT{0, 0, 2, 2}, EM_NULL);  // unscaled, centred
  EXPECT_EQ(kRed, At(3, 3));
  EXPECT_EQ(kWhite, At(4, 4));
  EXPECT_EQ(kClear, At(2, 2));
  EXPECT_EQ(kClear, At(5, 5));

  Target(8, 8);
  // Only the white source pixel is stretched. With alpha 128, both the premultiplied alpha and the
  // blue byte come out near 0x80.
  rt->DrawBitmapEx(RECT{0, 0, 8, 8}, bmp, RECT{1, 1, 2, 2}, EM_STRETCH, 128);  // only white, half alpha
  EXPECT_NEAR(0x80, At(4, 4) >> 24, 1);
  EXPECT_NEAR(0x80, At(4, 4) & 0xFF, 1);
  bmp->Release();
}

TEST_F(RenderFixture, NinePatchKeepsCornersAndStretchesTheMiddle) {
  // 3x3: corners red, edges green, centre blue.
  const Px px[9] = {kRed, kGreen, kRed, kGreen, kBlue, kGreen, kRed, kGreen, kRed};
  IBitmap* bmp = Bitmap(3, 3, px);
  Target(12, 10);
  // Margins of 1 keep the 1-pixel corners as they are, stretch the edges along one axis, and fill
  // the centre over columns 1..10 and rows 1..8.
  rt->DrawBitmap9Patch(RECT{0, 0, 12, 10}, bmp, RECT{0, 0, 3, 3}, RECT{1, 1, 1, 1}, MakeExpandMode(EM_STRETCH, 0));
  EXPECT_EQ(kRed, At(0, 0));
  EXPECT_EQ(kRed, At(11, 9));
  EXPECT_EQ(kGreen, At(6, 0));
  EXPECT_EQ(kGreen, At(0, 5));
  EXPECT_EQ(kBlue, At(1, 1));
  EXPECT_EQ(kBlue, At(10, 8));
  bmp->Release();
}

TEST_F(RenderFixture, TextIsMeasuredWrappedAndKeptInsideItsRectangle) {
  SIZE one = rt->MeasureText(L"放大 Picture", -1);
  EXPECT_GT(one.cx, 40);
  EXPECT_GE(one.cy, 14);
  EXPECT_EQ(0, rt->MeasureText(L"", 0).cx);

  // The rectangle is half the one-line width and zero tall, and DT_CALCRECT grows bottom to fit
  // the wrapped lines.
  RECT narrow{0, 0, one.cx / 2, 0};
  rt->DrawText(L"放大 Picture", -1, &narrow, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GT(narrow.bottom, one.cy);  // two lines
  EXPECT_LE(narrow.right, one.cx / 2 + 1);

  IFont* big = nullptr;
  FontDesc desc;
  desc.face = L"微软雅黑";
  desc.size = 28;
  factory->CreateFont(&big, desc);
  IFont* old = rt->SelectFont(big);
  if (old) old->Release();
  big->Release();
  EXPECT_GT(rt->MeasureText(L"放大 Picture", -1).cx, one.cx * 3 / 2);

  Target(120, 40);
  rt->SetTextColor(RGBA(0, 0, 0, 255));
  RECT rc{10, 5, 60, 35};
  rt->DrawText(L"一段很长很长的文字会被省略", -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  // With the end ellipsis, the text draws something inside rc and not a single pixel outside it.
  EXPECT_GT(CountPixels(rc, true), 20);
  EXPECT_EQ(0, CountPixels(rc, false));
}

class SkinFixture : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // The app is built on this factory, so TearDown deletes it before the base releases the
    // factory.
    app = new SApplication(factory, nullptr);
    auto* pe = new SResProviderPE();
    pe->Init(nullptr, 0);
    ASSERT_TRUE(app->AddResProvider(pe, L"uidef:xml_init"));
    pe->Release();
  }
  void TearDown() override {
    delete app;
    RenderFixture::TearDown();
  }
  SApplication* app = nullptr;
};

TEST_F(SkinFixture, PictureListSkinDrawsItsStates) {
  ISkinObj* skin = app->GetSkin(L"skin.btn");
  ASSERT_NE(nullptr, skin);
  EXPECT_TRUE(skin->IsClass(L"imglist"));
  EXPECT_TRUE(skin->IsClass(L"skinObjBase"));
  EXPECT_EQ(Skin, skin->GetObjectType());
  // A 40 by 10 image with 4 states. In the cases below, the out-of-range states 7 and -1 draw like
  // state 0.
  EXPECT_EQ(4, skin->GetStates());
  EXPECT_EQ(40, skin->GetSkinSize().cx);
  EXPECT_EQ(10, skin->GetSkinSize().cy);
  struct {
    int state;
    Px color;
  } cases[] = {{0, kRed}, {1, kGreen}, {2, kBlue}, {3, kWhite}, {7, kRed}, {-1, kRed}};
  for (const auto& c : cases) {
    Target(20, 20);
    skin->Draw(rt, RECT{0, 0, 20, 20}, c.state);
    EXPECT_EQ(c.color, At(10, 10)) << c.state;
  }
  Target(20, 20);
  // An alpha of 0 leaves the target clear.
  skin->Draw(rt, RECT{0, 0, 20, 20}, 0, 0);
  EXPECT_EQ(kClear, At(10, 10));

  // Scale 200 doubles the width to 80. A second request at the same scale returns the same object.
  ISkinObj* twice = app->GetSkin(L"skin.btn", 200);
  ASSERT_NE(nullptr, twice);
  EXPECT_EQ(80, twice->GetSkinSize().cx);
  EXPECT_EQ(200, twice->GetScale());
  EXPECT_STREQ(L"skin.btn", twice->GetName());
  EXPECT_EQ(twice, app->GetSkin(L"skin.btn", 200));  // kept
  EXPECT_EQ(nullptr, app->GetSkin(L"skin.none"));
}

TEST_F(SkinFixture, ColourSkinAndBaseAttributes) {
  ISkinObj* skin = app->GetSkin(L"skin.gray");
  ASSERT_NE(nullptr, skin);
  skin->Draw(rt, RECT{0, 0, 20, 20}, WndState_Hover);  // no hover colour: normal
  EXPECT_EQ(0xFFEEEEEEu, At(3, 3));

  ISkinObj* made = app->CreateSkinByName(L"ImgList");
  ASSERT_NE(nullptr, made);
  // "0x80" is read as hex, giving alpha 128. The name resolves its @string reference, and an
  // unknown attribute returns E_FAIL.
  EXPECT_EQ(S_OK, made->SetAttribute(L"alpha", L"0x80", FALSE));
  EXPECT_EQ(S_OK, made->SetAttribute(L"name", L"@string/title", FALSE));
  EXPECT_EQ(E_FAIL, made->SetAttribute(L"unknown", L"1", FALSE));
  EXPECT_EQ(0x80, made->GetAlpha());
  EXPECT_STREQ(L"样例图片放大器", made->GetName());
  made->Release();
  // This class name gives no skin.
  EXPECT_EQ(nullptr, app->CreateSkinByName(L"skinani"));
}

TEST_F(RenderFixture, TextFitsTheRectangleOfItsMeasuredSize) {
  // Measured on a target of no size (as layouts measure), drawn wrapped with an
  // ellipsis in exactly that rectangle: the same pixels as drawn on one line.
  const wchar_t* texts[] = {L"文件已存在，是否覆盖输出目录中的同名文件？ Overwrite it now", L"iiijjjlll,,,...", L"W"};
  for (int size : {12, 13, 14, 15}) {
    IFont* font = nullptr;
    FontDesc desc;
    desc.size = size;
    factory->CreateFont(&font, desc);
    for (const wchar_t* text : texts) {
      IRenderTarget* measure = nullptr;
      // The text is measured on a 0 by 0 target, the way layouts measure.
      factory->CreateRenderTarget(&measure, 0, 0);
      if (IFont* old = measure->SelectFont(font)) old->Release();
      const SIZE sz = measure->MeasureText(text, -1);
      measure->Release();
      // The extra 20 columns and the three rows of height leave room for any extra wrapped line or
      // overflow to show up as different pixels.
      Target(sz.cx + 20, sz.cy * 3);
      if (IFont* old = rt->SelectFont(font)) old->Release();
      rt->SetTextColor(RGBA(0, 0, 0, 255));
      auto pixels = [&](UINT format) {
        // Both renders share one target, so it is cleared before each draw.
        rt->FillSolidRect(RECT{0, 0, sz.cx + 20, sz.cy * 3}, RGBA(0, 0, 0, 0));
        RECT rc{5, 5, 5 + sz.cx, 5 + sz.cy};
        rt->DrawText(text, -1, &rc, format);
        std::vector<Px> out;
        for (int y = 0; y < sz.cy * 3; ++y)
          for (int x = 0; x < sz.cx + 20; ++x) out.push_back(At(x, y));
        return out;
      };
      // If the measured size were too small, the wrapped, ellipsised draw would break the line or
      // cut it short and differ from the single-line draw.
      EXPECT_TRUE(pixels(DT_WORDBREAK | DT_END_ELLIPSIS) == pixels(DT_SINGLELINE))
          << "size " << size << ", width " << sz.cx;
    }
    font->Release();
  }
}
