// Pages render into the view's device context, and a resize lays them out again.
#include <vector>

#include "EngineFixture.h"
#include "PageServer.h"

namespace {

// Red over the left half of the top band, CJK text below, white elsewhere.
const char kPage[] =
    "<!doctype html><html><body style='margin:0;background:#fff'>"
    "<div style='position:absolute;left:0;top:0;width:50%;height:40px;background:rgb(255,0,0)'></div>"
    "<div style='position:absolute;left:0;top:60px;font-size:40px;line-height:50px;color:#000'>中文字样</div>"
    "</body></html>";

// Records what the paint callback saw: how many calls, the last device context, and whether every
// painted rectangle lay within width by height, which must match the view's size before it paints.
struct PaintLog {
  int calls = 0;
  HDC dc = nullptr;
  bool inside = true;
  int width = 0, height = 0;
};

void OnPaint(wkeWebView, void* param, HDC hdc, int x, int y, int cx, int cy) {
  auto* log = static_cast<PaintLog*>(param);
  ++log->calls;
  log->dc = hdc;
  // Once any rectangle leaves the view, inside stays false; at 200 by 150, x 150 with cx 60
  // reaches 210 and clears it.
  log->inside = log->inside && x >= 0 && y >= 0 && cx > 0 && cy > 0 && x + cx <= log->width && y + cy <= log->height;
}

// Alpha is ignored; each of red, green and blue must be below 128, so pure red 0xFFFF0000 is not
// dark.
bool Dark(uint32_t argb) { return ((argb >> 16) & 0xFF) < 128 && ((argb >> 8) & 0xFF) < 128 && (argb & 0xFF) < 128; }

// Counts dark pixels over the half-open rectangle; the text band 0..200 by 60..110 holds 10000
// pixels, of which the test wants more than 100.
int InkIn(wkeWebView view, int left, int top, int right, int bottom) {
  int ink = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) ink += Dark(EngineTest::Pixel(view, x, y));
  return ink;
}

using EngineRender = EngineTest;

TEST_F(EngineRender, PageColoursAndCjkTextReachTheDeviceContextAndResizeLaysOutAgain) {
  PageServer server(Pages{{"/page", kPage}});
  PaintLog log{0, nullptr, true, 200, 150};
  wkeWebView view = wke::wkeCreateWebView();
  ASSERT_NE(view, nullptr);
  views_.push_back(view);
  wke::wkeOnPaintUpdated(view, OnPaint, &log);
  wke::wkeResize(view, 200, 150);
  wke::wkeLoadURL(view, server.Url("/page").c_str());

  // At 200 wide the band spans x 0 to 99, so (10, 10) turns red once the page has painted.
  ASSERT_TRUE(PumpUntil([&] { return Pixel(view, 10, 10) == kRed; }));
  EXPECT_GT(log.calls, 0);
  EXPECT_TRUE(log.inside);
  EXPECT_EQ(log.dc, wke::wkeGetViewDC(view));  // the callback's context is the view's
  EXPECT_EQ(Pixel(view, 150, 10), kWhite);      // right of the half-width band
  EXPECT_EQ(Pixel(view, 150, 140), kWhite);
  EXPECT_GT(InkIn(view, 0, 60, 200, 110), 100) << "the CJK text has no ink";

  // Twice as wide: the band (half the width) now covers x = 150.
  log.width = 400;
  // log.width is raised first so that rectangles painted at the new width still count as inside.
  wke::wkeResize(view, 400, 150);
  // At 400 wide the band reaches x 199, covering 150 but not 390.
  ASSERT_TRUE(PumpUntil([&] { return Pixel(view, 150, 10) == kRed; }));
  EXPECT_EQ(Pixel(view, 390, 10), kWhite);
  EXPECT_TRUE(log.inside);
}

TEST_F(EngineRender, TwoViewsShowTheirOwnPages) {
  PageServer server(Pages{{"/red", "<body style='margin:0;background:rgb(255,0,0)'>"},
                     {"/blue", "<body style='margin:0;background:rgb(0,0,255)'>"}});
  wkeWebView red = Open(server.Url("/red"), 120, 80);
  wkeWebView blue = Open(server.Url("/blue"), 160, 60);
  ASSERT_TRUE(red && blue);
  // Each point lies inside its own view: (60, 40) in 120 by 80, (150, 50) in 160 by 60.
  ASSERT_TRUE(PumpUntil([&] { return Pixel(red, 60, 40) == kRed && Pixel(blue, 150, 50) == kBlue; }));
  EXPECT_NE(wke::wkeGetViewDC(red), wke::wkeGetViewDC(blue));
}

}  // namespace
