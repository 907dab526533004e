// The column header: widths that fill the control, the divider skin's
// places, and what the layout element gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/SHeaderCtrlEx.h"
#include "soui/SApp.h"
#include "soui/SwndContainerImpl.h"
#include "../support/soui_test_app.h"

using namespace SOUI;

namespace {

// A skin that records where it was drawn.
class RecordingSkin : public SSkinObjBase {
 public:
  // The name is what dividerSkin="div" refers to in the tests below, once SetUp has put this skin
  // in the pool.
  explicit RecordingSkin(LPCWSTR name) { name_ = name; }
  std::vector<RECT> drawn;

 protected:
  // Appends each rectangle it is asked to draw, in call order, so tests can compare the divider
  // positions one by one.
  void _DrawByState(IRenderTarget*, const RECT& rc, int, BYTE) override { drawn.push_back(rc); }
};

// RECT is a plain struct with no equality operator, so its four edges are compared one at a time.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class HeaderCtrlExTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<TestSouiApp>();
    (*app)->RegisterWindowClass<SHeaderCtrlEx>();
    skin = new RecordingSkin(L"div");
    (*app)->GetSkinPool().AddSkin(skin);
    // Drops the reference from new; the tests keep reading skin->drawn afterwards, which rests on
    // the pool holding its own reference.
    skin->Release();
    // The 1000 x 100 root leaves room for every header width used below; 801 is the widest.
    root = SetPlainRoot(container, RECT{0, 0, 1000, 100});
  }
  void TearDown() override {
    // The window tree is cleared first so the windows go while the application they were created
    // under still exists.
    container.SetRoot(nullptr);
    app.reset();
  }
  // A header from XML text, placed at 0,0 with the given width.
  SHeaderCtrlEx* Make(const std::wstring& attrs, const std::vector<std::wstring>& widths, int width) {
    // The height of 30 is the bottom edge of every expected divider rectangle.
    std::wstring xml = L"<header2 name=\"h\" pos=\"0,0\" size=\"" + std::to_wstring(width) + L",30\" " + attrs + L"><items>";
    // An empty string leaves the width attribute out, so the header's default applies.
    for (const std::wstring& w : widths) xml += L"<item" + (w.empty() ? L"" : L" width=\"" + w + L"\"") + L">c</item>";
    xml += L"</items></header2>";
    // EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a value;
    // callers check the pointer with ASSERT_NE.
    EXPECT_TRUE(root->CreateChildrenFromXml(xml.c_str()));
    return root->FindChildByName2<SHeaderCtrlEx>(L"h");
  }
  std::vector<int> Widths(SHeaderCtrlEx* h) {
    std::vector<int> w;
    for (int i = 0; i < h->GetItemCount(); ++i) w.push_back(h->GetItemWidth(i));
    return w;
  }
  void Paint(SWindow* w) {
    IRenderTarget* rt = nullptr;
    // A failed ASSERT here returns from Paint only, not from the test.
    ASSERT_TRUE((*app)->GetRenderFactory()->CreateRenderTarget(&rt, 1000, 100));
    w->PaintTree(rt, RECT{0, 0, 1000, 100});
    rt->Release();
  }

  std::unique_ptr<TestSouiApp> app;
  RecordingSkin* skin = nullptr;
  SWindow* root = nullptr;
  SwndContainerImpl container;
};

TEST_F(HeaderCtrlExTest, MatchParentFillsTheWidthInProportion) {
  struct Case {
    std::vector<std::wstring> layout;
    int width;
    std::vector<int> expected;
  } cases[] = {
      {{L"100", L"200", L"100"}, 801, {201, 400, 200}},
      // A column of layout width 0 keeps its width; the first one that shares takes the rest.
      {{L"0", L"100", L"100"}, 300, {0, 150, 150}},
      {{L"0", L"0", L"0"}, 300, {300, 0, 0}},
      {{L"", L"150"}, 400, {100, 300}},  // a missing width is 50
      // Widths that sum to zero or below never divide by zero; negatives count as none.
      {{L"100", L"-100"}, 300, {300, 0}},
      {{L"-50", L"100", L"-50"}, 300, {0, 300, 0}},
      {{L"-100", L"-100"}, 300, {300, 0}},
  };
  for (const Case& c : cases) {
    SHeaderCtrlEx* h = Make(L"matchParent=\"1\"", c.layout, c.width);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(c.expected, Widths(h)) << "client width " << c.width;
    EXPECT_TRUE(h->IsFixWidth());
    // Each case destroys its header so the next Make finds the new "h" rather than this one.
    root->DestroyChild(h);
  }
}

TEST_F(HeaderCtrlExTest, WithoutMatchParentTheLayoutWidthsStay) {
  SHeaderCtrlEx* h = Make(L"", {L"100", L"200"}, 801);
  ASSERT_NE(nullptr, h);
  EXPECT_EQ((std::vector<int>{100, 200}), Widths(h));
  EXPECT_FALSE(h->IsFixWidth());
  // The layout width is 0 without matchParent, even though the column is 100 wide.
  EXPECT_EQ(0, h->GetLayoutWidth(0));
  // A hexadecimal matchParent other than 1 fills nothing either.
  root->DestroyChild(h);
  // "0x2" parses as 2, which is not 1.
  h = Make(L"matchParent=\"0x2\"", {L"100", L"200"}, 801);
  EXPECT_EQ((std::vector<int>{100, 200}), Widths(h));
}

TEST_F(HeaderCtrlExTest, ResizingFillsAgainAndColumnsAddedLaterKeepTheirWidth) {
  // "0x1" parses as 1, so filling is on here.
  SHeaderCtrlEx* h = Make(L"matchParent=\"0x1\"", {L"100", L"300"}, 400);
  ASSERT_NE(nullptr, h);
  EXPECT_EQ((std::vector<int>{100, 300}), Widths(h));
  h->InsertItem(-1, L"late", 70, 0, 0);
  h->Move(RECT{0, 0, 800, 30});
  // 100 and 300 sum to 400, so a width of 800 doubles them to 200 and 600; the column inserted
  // later keeps its 70, and the total of 870 is wider than the control.
  EXPECT_EQ((std::vector<int>{200, 600, 70}), Widths(h));
}

// Layout widths far beyond any screen: the columns' edges and their sum stay
// within an int, the dividers are drawn inside the columns, and filling the
// width shares it as it does for small widths.
TEST_F(HeaderCtrlExTest, HugeLayoutWidthsNeverOverflow) {
  struct Case {
    std::wstring attrs;
    std::vector<std::wstring> layout;
    std::vector<int> filled;  // with matchParent, at a width of 801; else empty
  } cases[] = {
      {L"dividerSkin=\"div\" dividerRight=\"1\"", {L"2000000000", L"2000000000"}, {}},
      {L"dividerSkin=\"div\" dividerRight=\"1\"", {L"2147483647", L"2147483647", L"2147483647"}, {}},
      {L"dividerSkin=\"div\"", {L"100", L"2147483647", L"100"}, {}},
      {L"matchParent=\"1\"", {L"2000000000", L"2000000000"}, {401, 400}},
      {L"matchParent=\"1\"", {L"2147483647", L"2147483647", L"2147483647"}, {267, 267, 267}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.attrs.begin(), c.attrs.end()) + ", " + std::to_string(c.layout.size()) + " columns");
    SHeaderCtrlEx* h = Make(c.attrs, c.layout, 801);
    ASSERT_NE(nullptr, h);
    if (!c.filled.empty()) EXPECT_EQ(c.filled, Widths(h));
    // Each column must start where the previous one ended and have no negative width.
    int edge = h->GetItemRect(0).left;
    for (int i = 0; i < h->GetItemCount(); ++i) {
      const RECT rc = h->GetItemRect(i);
      EXPECT_EQ(edge, rc.left) << i;
      EXPECT_GE(rc.right, rc.left) << i;
      edge = rc.right;
    }
    EXPECT_EQ(edge - h->GetItemRect(0).left, h->GetTotalWidth());
    skin->drawn.clear();
    Paint(h);
    // Every divider is one pixel wide, however wide its column is.
    for (const RECT& d : skin->drawn) EXPECT_EQ(1, d.right - d.left);
    root->DestroyChild(h);
  }
}

TEST_F(HeaderCtrlExTest, DividersGoBetweenColumnsAndOptionallyAfterTheLast) {
  struct Case {
    std::wstring attrs;
    std::vector<std::wstring> widths;
    std::vector<RECT> expected;
  } cases[] = {
      {L"dividerSkin=\"div\"", {L"100", L"80", L"50"}, {{100, 0, 101, 30}, {180, 0, 181, 30}}},
      {L"dividerSkin=\"div\" dividerRight=\"1\"",
       {L"100", L"80", L"50"},
       {{100, 0, 101, 30}, {180, 0, 181, 30}, {229, 0, 230, 30}}},
      {L"dividerSkin=\"div\" dividerRight=\"false\"", {L"100", L"80"}, {{100, 0, 101, 30}}},
      // One column: only the right edge.
      {L"dividerSkin=\"div\" dividerRight=\"yes\"", {L"60"}, {{59, 0, 60, 30}}},
      // No skin, no divider.
      {L"dividerRight=\"1\"", {L"100", L"80"}, {}},
  };
  for (const Case& c : cases) {
    SHeaderCtrlEx* h = Make(c.attrs, c.widths, 500);
    ASSERT_NE(nullptr, h);
    skin->drawn.clear();
    Paint(h);
    // ASSERT, so the loop below never indexes past what was drawn.
    ASSERT_EQ(c.expected.size(), skin->drawn.size()) << std::string(c.attrs.begin(), c.attrs.end());
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_TRUE(Same(c.expected[i], skin->drawn[i])) << i;
    root->DestroyChild(h);
  }
}

TEST_F(HeaderCtrlExTest, NoResizeCursorOverColumnEdges) {
  SHeaderCtrlEx* h = Make(L"cursor=\"hand\"", {L"100", L"80"}, 500);
  ASSERT_NE(nullptr, h);
  // x = 100 is the right edge of the first column, which is 100 wide.
  container.DoFrameEvent(WM_MOUSEMOVE, 0, MAKELPARAM(100, 15));  // on the first column's right edge
  EXPECT_STREQ(L"hand", container.GetCursorName());
  // The stock header shows the resize cursor there.
  root->CreateChildrenFromXml(L"<header name=\"stock\" pos=\"0,40\" size=\"500,30\"><items><item width=\"100\">a</item>"
                              L"<item width=\"80\">b</item></items></header>");
  // The stock header spans y 40..70, so 55 is its middle.
  container.DoFrameEvent(WM_MOUSEMOVE, 0, MAKELPARAM(100, 55));
  EXPECT_STREQ(L"sizewe", container.GetCursorName());
}

TEST_F(HeaderCtrlExTest, LayoutElementAndClass) {
  auto* h = new SHeaderCtrlEx();
  pugi::xml_document doc;
  doc.load_string("<header2><item width=\"10\">x</item></header2>");
  // An item directly under header2, with no items element around it, is refused, and no column is
  // added.
  EXPECT_FALSE(h->CreateChildren(doc.first_child()));
  EXPECT_EQ(0, h->GetItemCount());
  // Without a width the column gets 50; the text is trimmed of tabs and line breaks, sortFlag
  // becomes stFlag and userData becomes lParam.
  doc.load_string("<header2><items><item sortFlag=\"2\" userData=\"7\">\n\t name \r\n</item></items></header2>");
  EXPECT_TRUE(h->CreateChildren(doc.first_child()));
  ASSERT_EQ(1, h->GetItemCount());
  EXPECT_EQ(50, h->GetItemWidth(0));
  EXPECT_EQ(SStringW(L"name"), h->GetItemPtr(0)->text);
  EXPECT_EQ(2u, h->GetItemPtr(0)->stFlag);
  EXPECT_EQ(7, h->GetItemPtr(0)->lParam);
  EXPECT_TRUE(h->IsClass(L"header2"));
  EXPECT_TRUE(h->IsClass(L"header"));
  EXPECT_TRUE(h->IsClass(L"window"));
  EXPECT_FALSE(h->IsClass(L"div"));
  EXPECT_STREQ(L"header2", h->GetObjectClass());
  // The header was made with new and never given a parent, so it is released here rather than
  // destroyed by a window tree.
  h->Release();
}

}  // namespace
