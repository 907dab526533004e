/*
 * Checks where windows end up after layout: anchored positions, vertical and horizontal boxes with
 * weights, sizes that follow text and children, and the results that attribute setters return.
 * Each test works on the fixture's root window inside its container. After any change at run time,
 * the test calls container.UpdateLayout() or root->Move before reading rectangles back through
 * Rect, which looks windows up by name under the root.
 */
#include "soui_fixture.h"

using namespace SOUI;

TEST_F(SouiFixture, AnchorPositions) {
  Load(L"xml_anchor", RECT{0, 0, 200, 100});
  struct {
    const wchar_t* name;
    RECT rc;
  } cases[] = {
      {L"inset", {10, 10, 190, 90}},   {L"first", {0, 0, 50, 20}},     {L"after", {55, 0, 85, 20}},
      {L"after2", {85, 22, 95, 32}},   {L"centre", {90, 45, 110, 55}}, {L"corner", {170, 80, 200, 100}},
      {L"wide", {0, 30, 200, 50}},
  };
  // The streamed name length and rectangle are printed only when a case fails.
  for (const auto& c : cases) EXPECT_EQ(c.rc, Rect(c.name)) << std::wstring(c.name).size() << " " << c.rc;

  // The same attributes at run time give the same places.
  SWindow* after = root->FindChildByName(L"after");
  // After this call the window's left is 60, which is 10 past the right edge of "first" at 50, and
  // its top is 5. It keeps its 30 by 20 size.
  EXPECT_EQ(S_OK, after->SetAttribute(L"pos", L"[10,5", FALSE));
  container.UpdateLayout();
  EXPECT_EQ((RECT{60, 5, 90, 25}), Rect(L"after"));
  // The window is shifted by the same 5 right and 5 down as "after".
  EXPECT_EQ((RECT{90, 27, 100, 37}), Rect(L"after2"));  // follows its sibling

  // Growing the parent moves what hangs on its far side.
  root->Move(RECT{0, 0, 300, 200});
  // The window keeps its 30 by 20 size against the far corner: 300 - 30 = 270 and 200 - 20 = 180.
  EXPECT_EQ((RECT{270, 180, 300, 200}), Rect(L"corner"));
  // The 10-pixel inset is kept on all four sides of the larger parent.
  EXPECT_EQ((RECT{10, 10, 290, 190}), Rect(L"inset"));
}

TEST_F(SouiFixture, BoxesWithWeightsGravityAndExtend) {
  Load(L"xml_boxes", RECT{0, 0, 200, 200});
  // vbox: 180 tall inside padding; 20 + 30 fixed, 3 intervals of 5: 115 shared 1:3.
  struct {
    const wchar_t* name;
    RECT rc;
  } cases[] = {
      {L"v_fixed", {10, 10, 90, 30}},  {L"v_one", {30, 35, 70, 64}},  {L"v_three", {12, 69, 88, 155}},
      {L"v_end", {60, 160, 90, 190}},  {L"h_a", {100, 30, 110, 40}}, {L"h_fill", {114, 0, 174, 40}},
      {L"h_b", {180, 20, 200, 40}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rc, Rect(c.name)) << c.rc;

  // Hiding a window gives its room to the weighted ones.
  root->FindChildByName(L"v_fixed")->SetVisible(FALSE);
  container.UpdateLayout();
  // With v_fixed hidden, 180 - 30 - 2*5 = 140 is shared 1:3, giving 35 and 105. So v_one spans
  // 10..45 and v_three spans 50..155.
  EXPECT_EQ((RECT{30, 10, 70, 45}), Rect(L"v_one"));
  EXPECT_EQ((RECT{12, 50, 88, 155}), Rect(L"v_three"));
  root->FindChildByName(L"v_fixed")->SetVisible(TRUE);
  container.UpdateLayout();
  // Once v_fixed is shown again, v_one goes back to its 29-pixel share of 115.
  EXPECT_EQ((RECT{30, 35, 70, 64}), Rect(L"v_one"));
}

TEST_F(SouiFixture, WrapContentFollowsTextAndChildren) {
  ASSERT_TRUE(root->CreateChildrenFromXml(
      L"<window name='label' pos='0,0' text='放大 Picture'/>"
      L"<window name='box' pos='0,40' layout='hbox' interval='3' padding='1'>"
      L"  <window size='10,8'/><window size='20,12'/></window>"));
  root->Move(RECT{0, 0, 300, 100});
  RECT label = Rect(L"label");
  // Only bounds are checked here, since measured text width depends on the installed fonts.
  EXPECT_GT(label.right, 40);
  EXPECT_GE(label.bottom, 14);
  // The hbox wraps its children: 1 + 10 + 3 + 20 + 1 = 35 wide and 1 + 12 + 1 = 14 tall, placed at
  // top 40.
  EXPECT_EQ((RECT{0, 40, 35, 54}), Rect(L"box"));
  // Longer text at run time makes the window wider.
  root->FindChildByName(L"label")->SetWindowText(L"放大 Picture and more");
  container.UpdateLayout();
  EXPECT_GT(Rect(L"label").right, label.right);
}

TEST_F(SouiFixture, AttributeResults) {
  SWindow* w = new SWindow();
  root->InsertChild(w);
  w->Release();
  struct {
    const wchar_t* name;
    const wchar_t* value;
    HRESULT hr;
  } cases[] = {
      {L"pos", L"1,2,3,4", S_OK},     {L"pos", L"1,2,3", E_FAIL},   {L"size", L"10,20", S_OK},
      {L"size", L"10", E_FAIL},       {L"text", L"abc", S_OK},      {L"name", L"n", S_FALSE},
      {L"id", L"5", S_FALSE},         {L"skin", L"skin.btn", S_OK}, {L"skin", L"skin.none", E_FAIL},
      {L"colorText", L"@color/red", S_OK}, {L"colorText", L"@color/none", E_FAIL}, {L"nonsense", L"1", E_FAIL},
      {L"Show", L"0", S_OK},
  };
  // Accepted attributes return S_OK, while "name" and "id" return S_FALSE. Malformed values,
  // unknown skins or colours, and unknown attributes return E_FAIL. The effects of "Show", "id",
  // "text" and "skin" are checked after the loop.
  for (const auto& c : cases)
    EXPECT_EQ(c.hr, w->SetAttribute(c.name, c.value, FALSE)) << std::wstring(c.name) << "=" << c.value;
  EXPECT_FALSE(w->IsVisible());
  EXPECT_EQ(5, w->GetID());
  EXPECT_EQ(SStringW(L"abc"), w->GetWindowText());
  EXPECT_EQ(app->GetSkin(L"skin.btn"), w->GetBkgndSkin());
  // Text attributes resolve string references; class defaults apply first.
  EXPECT_EQ(S_OK, w->SetAttribute(L"text", L"@string/title", FALSE));
  EXPECT_EQ(SStringW(L"样例图片放大器"), w->GetWindowText());
  SWindow* made = app->CreateWindowByName(L"WINDOW");
  // An empty node carries no attributes, so the colour checked next can only come from defaults,
  // not from the node.
  made->InitFromXml(pugi::xml_node());
  EXPECT_EQ(RGBA(0x44, 0x44, 0x44, 255), made->GetTextColor(0));
  made->Release();
}
