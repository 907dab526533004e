// Text, link, picture, buttons, check and radio boxes, slider, edit box.
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "soui/controls/SCheckRadio.h"
#include "soui/controls/SCommonControls.h"
#include "soui/controls/SCtrlEvents.h"
#include "soui/controls/SEdit.h"
#include "soui/controls/SSliderBar.h"
#include "soui/soui_testing.h"
#include "win32/shell.h"
#include "win32/win32_testing.h"

using namespace SOUI;

namespace {

// Loads the basic layout and checks, for each named control, the class it reports, one class it
// derives from and the root window class; the last is given in upper case, so IsClass is expected
// to match it without regard to case.
TEST_F(ControlsFixture, ClassesAndAttributesFromTheLayout) {
  Load(L"xml_basic", RECT{0, 0, 320, 270});
  struct {
    const wchar_t* name;
    const wchar_t* cls;
    const wchar_t* base;
  } classes[] = {{L"txt", L"text", L"window"},   {L"lnk", L"link", L"text"},       {L"img", L"img", L"window"},
                 {L"btn_ok", L"button", L"window"}, {L"btn_close", L"imgbtn", L"button"}, {L"chk", L"check", L"window"},
                 {L"r1", L"radio", L"check"},   {L"slider", L"sliderbar", L"window"}, {L"edit", L"edit", L"window"}};
  for (const auto& c : classes) {
    SWindow* w = Find(c.name);
    ASSERT_NE(nullptr, w);
    EXPECT_STREQ(c.cls, w->GetObjectClass());
    EXPECT_TRUE(w->IsClass(c.base));
    EXPECT_TRUE(w->IsClass(L"WINDOW"));
  }
  EXPECT_EQ(SStringW(L"图片放大"), Find(L"txt")->GetWindowText());  // element text through the string table
  EXPECT_EQ(SStringW(L"https://example.org/"), Find<SLink>(L"lnk")->GetHref());
  EXPECT_EQ(2, Find<SImageWnd>(L"img")->GetIcon());
  EXPECT_EQ(UINT(VK_RETURN), Find<SButton>(L"btn_ok")->GetAccelKey());
  EXPECT_TRUE(Find(L"r1")->IsChecked());
  EXPECT_FALSE(Find(L"chk")->IsChecked());
  EXPECT_EQ(25, Find<SSliderBar>(L"slider")->GetValue());

  // Run-time attribute results: taken and redrawn, taken quietly, refused.
  struct {
    const wchar_t* wnd;
    const wchar_t* attr;
    const wchar_t* value;
    HRESULT hr;
  } attrs[] = {{L"img", L"skin", L"skin.red", S_OK},         {L"img", L"skin", L"no.such.skin", E_FAIL},
               {L"img", L"keepAspect", L"1", S_OK},          {L"lnk", L"href", L"https://x.org", S_FALSE},
               {L"btn_ok", L"accel", L"ctrl+s", S_FALSE},    {L"btn_ok", L"accel", L"ctrl+", E_FAIL},
               {L"slider", L"value", L"150", S_OK},          {L"slider", L"thumbSkin", L"nothing", E_FAIL},
               {L"r2", L"group", L"g", S_FALSE},             {L"txt", L"lineInter", L"2", S_OK}};
  // Each row is applied without the initial-load flag; streaming the result names the failing row.
  // The refusals are an unknown skin name, an accelerator with nothing after the plus and a thumb
  // skin that does not exist.
  for (const auto& a : attrs) EXPECT_EQ(a.hr, Find(a.wnd)->SetAttribute(a.attr, a.value, FALSE)) << a.hr;
  // The row that set 150 still returned S_OK, so an out-of-range value is taken and bounded, not
  // refused.
  EXPECT_EQ(100, Find<SSliderBar>(L"slider")->GetValue());  // clamped to max
}

// One full click on btn_ok must log exactly one event; CountEvents matches the whole "id:name"
// string, so events of other controls are not counted.
TEST_F(ControlsFixture, ButtonsClickAndAccelerators) {
  Load(L"xml_basic", RECT{0, 0, 320, 270});
  ClickCentre(Find(L"btn_ok"));
  EXPECT_EQ(1u, CountEvents(L"10000:btn_ok"));
  // A press that is released outside is no click.
  container.DoFrameEvent(WM_LBUTTONDOWN, MK_LBUTTON, Pt(250, 60));
  container.DoFrameEvent(WM_LBUTTONUP, 0, Pt(5, 5));
  EXPECT_EQ(1u, CountEvents(L"10000:btn_ok"));

  // Each row gives a key, its modifier flags, whether TranslateStockAccelerator reports it handled
  // and the event it must raise; Ctrl+Return does not match the plain Return accelerator.
  struct {
    UINT vk, mods;
    BOOL pressed;
    const wchar_t* event;
  } keys[] = {{VK_RETURN, 0, TRUE, L"10000:btn_ok"},
              {VK_ESCAPE, 0, TRUE, L"10000:btn_close"},
              {'N', 0, FALSE, nullptr},  // "btn_no" is disabled
              {VK_RETURN, MK_CONTROL, FALSE, nullptr}};
  // Without clearing, the Return row would also count the click above and see 2.
  container.events.clear();
  for (const auto& k : keys) {
    // Streaming vk names the failing row.
    EXPECT_EQ(k.pressed, TranslateStockAccelerator(root, k.vk, k.mods)) << k.vk;
    if (k.event) {
      EXPECT_EQ(1u, CountEvents(k.event));
    }
  }
  // Once enabled, the N accelerator refused above is taken; hiding btn_ok makes Return refused, so
  // visibility counts as well as the enabled state.
  Find(L"btn_no")->EnableWindow(TRUE);
  EXPECT_TRUE(TranslateStockAccelerator(root, 'N', 0));
  Find(L"btn_ok")->SetVisible(FALSE);
  EXPECT_FALSE(TranslateStockAccelerator(root, VK_RETURN, 0));

  // The text is parsed into a virtual key and MK_ modifier flags; 0x74 is the Windows virtual-key
  // code for F5.
  UINT vk = 0, mods = 0;
  EXPECT_TRUE(ParseAccelerator(L"Ctrl+Shift+F5", vk, mods));
  EXPECT_EQ(0x74u, vk);
  EXPECT_EQ(UINT(MK_CONTROL | MK_SHIFT), mods);
}

// The launcher stub records each argument list the shell would run and reports success, so nothing
// is started; it is removed right after the click so later tests get the default launcher.
TEST_F(ControlsFixture, LinkOpensItsAddressThroughTheShell) {
  Load(L"xml_basic", RECT{0, 0, 320, 270});
  std::vector<std::vector<std::string>> launched;
  SetShellLauncher([&](const std::vector<std::string>& argv, const std::string&) {
    launched.push_back(argv);
    return true;
  });
  // This point falls on lnk in this layout; the last launched argument must be its href, and the
  // click is still reported as an event.
  Click(20, 120);
  SetShellLauncher(nullptr);
  ASSERT_EQ(1u, launched.size());
  EXPECT_EQ("https://example.org/", launched[0].back());
  EXPECT_EQ(1u, CountEvents(L"10000:lnk"));
}

TEST_F(ControlsFixture, ImageShowsSkinUntilAPictureIsSet) {
  Load(L"xml_basic", RECT{0, 0, 320, 270});
  auto* img = Find<SImageWnd>(L"img");
  EXPECT_EQ(40, img->GetDesiredSize(-1, -1).cx);  // one state of the skin
  // Index 9 is refused and index 1 accepted.
  EXPECT_FALSE(img->SetIcon(9));
  EXPECT_TRUE(img->SetIcon(1));
  // A 64x32 bitmap with no initial pixel data; the test drops its own reference once the control
  // has it, and the size read afterwards still comes from that bitmap.
  IBitmap* bmp = CreateBitmapObject();
  bmp->Init(64, 32, nullptr);
  img->SetImage(bmp);
  bmp->Release();
  EXPECT_EQ(64, img->GetDesiredSize(-1, -1).cx);
  img->SetImage(nullptr);
  EXPECT_EQ(nullptr, img->GetImage());
  EXPECT_EQ(0, img->GetDesiredSize(-1, -1).cx);  // null shows nothing, not the skin
}

TEST_F(ControlsFixture, CheckToggleAndRadioGroups) {
  Load(L"xml_basic", RECT{0, 0, 320, 270});
  auto* chk = Find(L"chk");
  // Two clicks toggle the check on and then off, and each one raises its own event, hence the
  // count of 2.
  ClickCentre(chk);
  EXPECT_TRUE(chk->IsChecked());
  ClickCentre(chk);
  EXPECT_FALSE(chk->IsChecked());
  EXPECT_EQ(2u, CountEvents(L"10000:chk"));

  auto* r1 = Find<SRadioBox>(L"r1");
  auto* r2 = Find<SRadioBox>(L"r2");
  auto* r3 = Find<SRadioBox>(L"r3");
  // Clicking r2 unchecks r1, which is in its group, and leaves r3 alone.
  ClickCentre(r2);
  EXPECT_FALSE(r1->IsChecked());
  EXPECT_TRUE(r2->IsChecked());
  EXPECT_TRUE(r3->IsChecked());  // another group
  EXPECT_EQ(r2, r1->GetGroupSelected());
  ClickCentre(r2);  // clicking the checked radio changes nothing
  EXPECT_TRUE(r2->IsChecked());
  EXPECT_EQ(1u, CountEvents(L"10000:r2"));
  // Checking r1 through its attribute also clears r2, so group exclusion holds for code as well as
  // for clicks.
  r1->SetAttribute(L"checked", L"1", FALSE);
  EXPECT_FALSE(r2->IsChecked());
}

TEST_F(ControlsFixture, SliderFollowsMouseAndKeysOnlyWhenEnabled) {
  Load(L"xml_basic", RECT{0, 0, 320, 270});
  auto* s = Find<SSliderBar>(L"slider");
  std::vector<int> positions;
  // Rec appends each reported position and returns true to mark the event handled.
  struct Rec {
    std::vector<int>* out;
    bool On(EventArgs* e) {
      out->push_back(static_cast<EventSliderPos*>(e)->nPos);
      return true;
    }
  } rec{&positions};
  s->subscribeEvent(EVT_SLIDER_POS, Subscriber(&Rec::On, &rec));
  const RECT rail = s->GetRailRect();
  // Press at the rail's middle, drag to its end, beyond it, release.
  const int midX = (rail.left + rail.right) / 2, y = (rail.top + rail.bottom) / 2;
  container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(midX, y));
  container.DoFrameEvent(WM_LBUTTONDOWN, MK_LBUTTON, Pt(midX, y));
  // A press at the middle of the rail moves the thumb there at once: half of the 0..100 range
  // whose top the clamp above showed.
  EXPECT_EQ(50, s->GetValue());
  container.DoFrameEvent(WM_MOUSEMOVE, MK_LBUTTON, Pt(rail.right, y));
  container.DoFrameEvent(WM_MOUSEMOVE, MK_LBUTTON, Pt(rail.right + 40, y));
  container.DoFrameEvent(WM_LBUTTONUP, 0, Pt(rail.right + 40, y));
  EXPECT_EQ(100, s->GetValue());
  // The move to the rail's end reports 100; the move beyond it is held at 100 and reports nothing
  // new, so only two positions are recorded.
  EXPECT_EQ((std::vector<int>{50, 100}), positions);
  // Left and Home each change the value and each report a position, bringing the count from two to
  // four.
  s->SetFocus();
  s->SSendMessage(WM_KEYDOWN, VK_LEFT);
  s->SSendMessage(WM_KEYDOWN, VK_HOME);
  EXPECT_EQ(0, s->GetValue());
  EXPECT_EQ(4u, positions.size());

  // Disabled (the progress dialog's slider): input changes nothing, code still does.
  s->EnableWindow(FALSE);
  container.DoFrameEvent(WM_LBUTTONDOWN, MK_LBUTTON, Pt(midX, y));
  container.DoFrameEvent(WM_LBUTTONUP, 0, Pt(midX, y));
  EXPECT_EQ(0, s->GetValue());
  // Code still sets range and value while disabled; SetValue returns the value it took, and no
  // position event is added, so the count stays at four.
  s->SetRange(0, 100);
  EXPECT_EQ(66, s->SetValue(66));
  EXPECT_EQ(4u, positions.size());
}

TEST_F(ControlsFixture, EditSelectsWithTheMouseAndCopies) {
  Load(L"xml_basic", RECT{0, 0, 320, 270});
  auto* e = Find<SEdit>(L"edit");
  std::wstring copied;
  // The writer stub captures what Ctrl+C writes instead of touching a real clipboard.
  SetClipboardWriter([&](const std::wstring& t) { copied = t; });
  const RECT rc = e->GetWindowRect();
  const int y = (rc.top + rc.bottom) / 2;
  // Drag from the left edge far to the right: everything.
  container.DoFrameEvent(WM_MOUSEMOVE, 0, Pt(rc.left + 1, y));
  container.DoFrameEvent(WM_LBUTTONDOWN, MK_LBUTTON, Pt(rc.left + 1, y));
  container.DoFrameEvent(WM_MOUSEMOVE, MK_LBUTTON, Pt(rc.right + 300, y));
  container.DoFrameEvent(WM_LBUTTONUP, 0, Pt(rc.right + 300, y));
  EXPECT_TRUE(e->IsFocused());
  EXPECT_EQ(SStringW(L"/home/user/Downloads"), e->GetSelText());
  // Control is held across the C press so the edit sees Ctrl+C, and released after it so later
  // keys come without the modifier.
  container.DoFrameEvent(WM_KEYDOWN, VK_CONTROL, 0);
  container.DoFrameEvent(WM_KEYDOWN, 'C', 0);
  container.DoFrameEvent(WM_KEYUP, VK_CONTROL, 0);
  EXPECT_EQ(L"/home/user/Downloads", copied);
  // Typing changes nothing; a partial selection copies just that part.
  container.DoFrameEvent(WM_CHAR, 'x', 0);
  EXPECT_EQ(SStringW(L"/home/user/Downloads"), e->GetWindowText());
  // Indices 6 to 10 of /home/user/Downloads cover "user"; an empty selection such as 3,3 gives
  // Copy nothing, so it fails.
  e->SetSel(6, 10);
  EXPECT_TRUE(e->Copy());
  EXPECT_EQ(L"user", GetLastClipboardText());
  e->SetSel(3, 3);
  EXPECT_FALSE(e->Copy());
  // The stub is removed so later tests write through the default.
  SetClipboardWriter(nullptr);
}

}  // namespace

namespace {

// Whether the premultiplied pixels of a rectangle hold anything but white.
bool HasInk(IRenderTarget* rt, RECT rc) {
  // The surface is flushed so pending drawing reaches the pixel buffer; pixels are read row by row
  // with the bitmap width as stride, and any value but opaque white counts as ink.
  IBitmap* bmp = rt->GetCurrentBitmap();
  cairo_surface_flush(cairo_get_target(rt->GetCairo()));
  const auto* px = static_cast<const uint32_t*>(bmp->GetPixelBits());
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      if (px[y * bmp->Width() + x] != 0xFFFFFFFF) return true;
  return false;
}

}  // namespace

// For each text, a box sized by its text (-1,-1) and a fixed 790x90 box of the same style at y 100
// are drawn on white; the wide box's ink shows how far the text really reaches.
TEST_F(ControlsFixture, EditSizedToItsTextShowsAllOfIt) {
  // The message box's lines: read-only multi-line boxes that take their text's size.
  const wchar_t* kBox = L" padding='2,2,2,2' multiLines='1' readOnly='1' dotted='1' font='size:14' colorText='#000000'/>";
  const std::wstring texts[] = {L"文件已存在，是否覆盖输出目录中的同名文件？", L"Wj", L"一行\n第二行更长一些的文字"};
  for (const std::wstring& text : texts) {
    root->DestroyAllChildren();
    ASSERT_TRUE(root->CreateChildrenFromXml((L"<edit name='fit' pos='0,0' size='-1,-1'" + std::wstring(kBox) +
                                             L"<edit name='wide' pos='0,100' size='790,90'" + kBox)
                                                .c_str()));
    root->Move(RECT{0, 0, 800, 200});
    for (const wchar_t* name : {L"fit", L"wide"}) Find(name)->SetWindowText(text.c_str());
    container.UpdateLayout();
    IRenderTarget* rt = nullptr;
    ASSERT_TRUE(app->GetRenderFactory()->CreateRenderTarget(&rt, 800, 200));
    rt->FillSolidRect(RECT{0, 0, 800, 200}, RGBA(255, 255, 255, 255));
    container.RedrawRegion(rt, RECT{0, 0, 800, 200});
    // The far edges of the text's ink in the wide box.
    int right = 799, bottom = 199;
    while (right > 0 && !HasInk(rt, RECT{right, 100, right + 1, 200})) --right;
    while (bottom > 100 && !HasInk(rt, RECT{0, bottom, 800, bottom + 1})) --bottom;
    const RECT fit = Find(L"fit")->GetWindowRect();
    // The wide box starts 100 px lower than the fitted box at 0,0, so its last ink row is shifted
    // up by 100 before comparing.
    ASSERT_LT(right, fit.right) << text.size();
    ASSERT_LT(bottom - 100, fit.bottom) << text.size();
    // The fitted box must put ink in that same last column and last row, showing that its own size
    // did not cut the text.
    EXPECT_TRUE(HasInk(rt, RECT{right, 0, right + 1, fit.bottom})) << "last column cut, " << text.size();
    EXPECT_TRUE(HasInk(rt, RECT{0, bottom - 100, fit.right, bottom - 99})) << "last row cut, " << text.size();
    rt->Release();
  }
}

namespace {

// Draws the root into a white target of the root's size; the caller releases it.
IRenderTarget* DrawRoot(SApplication* app, TestContainer& container, SWindow* root) {
  const RECT all = root->GetWindowRect();
  IRenderTarget* rt = nullptr;
  // The target reaches from 0,0 to the root's right and bottom edges, so a root placed off the
  // origin still fits; null means it could not be created.
  if (!app->GetRenderFactory()->CreateRenderTarget(&rt, all.right, all.bottom)) return nullptr;
  rt->FillSolidRect(all, RGBA(255, 255, 255, 255));
  container.RedrawRegion(rt, all);
  // Flushing here lets HasInk and SameBands read the finished pixels.
  cairo_surface_flush(cairo_get_target(rt->GetCairo()));
  return rt;
}

// Whether the pixels of two equally tall bands of a target are the same.
bool SameBands(IRenderTarget* rt, int left, int right, int topA, int topB, int height) {
  // Compares band A starting at topA with band B starting at topB, pixel for pixel over columns
  // left to right-1, stopping at the first difference.
  IBitmap* bmp = rt->GetCurrentBitmap();
  const auto* px = static_cast<const uint32_t*>(bmp->GetPixelBits());
  for (int y = 0; y < height; ++y)
    for (int x = left; x < right; ++x)
      if (px[(topA + y) * bmp->Width() + x] != px[(topB + y) * bmp->Width() + x]) return false;
  return true;
}

}  // namespace

TEST_F(ControlsFixture, EditWrapsAtItsWidthAndCutsWithAnEllipsis) {
  const std::wstring kBox = L" padding='2,2,2,2' multiLines='1' readOnly='1' font='size:14' colorText='#000000'";
  const std::wstring text =
      L"The picture could not be written to the output folder. 图片无法写入输出目录，请检查该目录是否存在并且可以写入。"
      L"Check the folder and try again.";
  ASSERT_TRUE(root->CreateChildrenFromXml((L"<edit name='wrap' pos='0,0' size='200,-1'" + kBox + L" dotted='1'/>").c_str()));
  root->Move(RECT{0, 0, 600, 400});
  auto* e = Find<SEdit>(L"wrap");
  // One row's height: what a second line adds.
  e->SetWindowText(L"Ag");
  // One row's height is what a second line adds to the desired height; oneRow itself also holds
  // padding and insets, so it is not used as the row height.
  const int oneRow = e->GetDesiredSize(-1, -1).cy;
  e->SetWindowText(L"Ag\nAg");
  const int lh = e->GetDesiredSize(-1, -1).cy - oneRow;
  ASSERT_GT(lh, 0);
  e->SetWindowText(text.c_str());
  container.UpdateLayout();
  const RECT rc = e->GetWindowRect();
  // The width stays at the 200 given while height -1 follows the text, which must match the
  // desired height for width 200.
  EXPECT_EQ(200, rc.right - rc.left);
  EXPECT_GE(rc.bottom - rc.top, oneRow + 3 * lh) << "the text wraps in four rows at least";
  EXPECT_EQ(e->GetDesiredSize(200, -1).cy, rc.bottom - rc.top);
  // Inside its text area (inset 4 + padding 2 each side), nothing reaches past its right edge.
  const RECT area{rc.left + 6, rc.top + 4, rc.right - 6, rc.bottom - 4};
  IRenderTarget* rt = DrawRoot(app, container, root);
  ASSERT_NE(nullptr, rt);
  // No ink right of the text area means no row ran past the wrap width; ink in the area's last lh
  // pixels means the last row was drawn.
  EXPECT_FALSE(HasInk(rt, RECT{area.right, rc.top, 600, rc.bottom}));
  EXPECT_TRUE(HasInk(rt, RECT{area.left, area.bottom - lh, area.right, area.bottom})) << "the last row is drawn";
  rt->Release();
  // Rows end between words: the row after the first starts a word, and the
  // end of the text is on the last row.
  const int second = e->CharFromPoint(POINT{area.left, area.top + lh + lh / 2});
  ASSERT_GT(second, 0);
  ASSERT_LT(second, static_cast<int>(text.size()));
  EXPECT_EQ(L' ', text[second - 1]) << second;
  // The area's bottom-right corner maps to text.size(), the position after the last character, so
  // no text was cut off.
  EXPECT_EQ(static_cast<int>(text.size()), e->CharFromPoint(POINT{area.right - 1, area.bottom - 1}));

  // Two rows high: a text of more rows shows two, the second ending in an
  // ellipsis ("dotted"), where the same box without "dotted" draws its second
  // row as it is; a text of two rows is drawn whole either way.
  const int twoRows = oneRow + lh;
  for (const std::wstring& shown : {text, std::wstring(L"The picture could not be written to the folder.")}) {
    SCOPED_TRACE(shown.size());
    root->DestroyAllChildren();
    ASSERT_TRUE(root->CreateChildrenFromXml((L"<edit name='a' pos='0,0' size='200," + std::to_wstring(twoRows) + L"'" +
                                             kBox + L" dotted='1'/><edit name='b' pos='0,100' size='200," +
                                             std::to_wstring(twoRows) + L"'" + kBox + L"/>")
                                                .c_str()));
    root->Move(RECT{0, 0, 600, 400});
    Find(L"a")->SetWindowText(shown.c_str());
    Find(L"b")->SetWindowText(shown.c_str());
    // At width 200 the long text needs more than two rows and the short one fits, so only the long
    // text is cut.
    const bool cut = Find(L"a")->GetDesiredSize(200, -1).cy > twoRows;
    EXPECT_EQ(shown == text, cut);
    container.UpdateLayout();
    rt = DrawRoot(app, container, root);
    ASSERT_NE(nullptr, rt);
    // Rows start 4 px down, inside the box's top inset; box b's rows are the same bands 100 px
    // lower.
    const int top = 4;
    EXPECT_TRUE(SameBands(rt, 0, 200, top, 100 + top, lh)) << "first row";
    // The second rows match only when box a drew no ellipsis, which is when the text was not cut.
    EXPECT_EQ(!cut, SameBands(rt, 0, 200, top + lh, 100 + top + lh, lh)) << "second row";
    EXPECT_TRUE(HasInk(rt, RECT{0, top + lh, 200, top + 2 * lh}));
    rt->Release();
  }
}
