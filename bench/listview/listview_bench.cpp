// One scroll step of a 10 000-row list view: the wheel notch, the rows that
// come into view bound again by the adapter, and the repaint of the list.
#include <chrono>
#include <cstdio>
#include <string>

#include "soui/SApp.h"
#include "soui/SwndContainerImpl.h"
#include "soui/controls/SListView.h"

using namespace SOUI;

namespace {

// Each row panel is built from the template only on its first bind, when it has no children; a
// recycled panel only gets new texts, so the timed loop measures rebinding and not construction.
class Rows : public SAdapterBase {
 public:
  // The row count is fixed, so the wheel loop can keep scrolling without reaching the end before
  // most of its 2000 steps.
  int getCount() override { return 10000; }
  void getView(int position, SWindow* pItem, pugi::xml_node xmlTemplate) override {
    if (pItem->GetChildrenCount() == 0) pItem->InitFromXml(xmlTemplate);
    pItem->FindChildByName(L"txt_path")->SetWindowText((L"picture_" + std::to_wstring(position) + L".png").c_str());
    pItem->FindChildByName(L"txt_size")->SetWindowText(L"1920*1080");
    pItem->FindChildByName(L"txt_state")->SetWindowText(L"待处理");
  }
};

}  // namespace

int main() {
  IRenderFactory* rf = nullptr;
  CreateRenderFactory(&rf);
  SApplication app(rf, nullptr);
  rf->Release();
  SwndContainerImpl container;
  auto* root = new SWindow();
  container.SetRoot(root);
  root->Release();
  root->CreateChildrenFromXml(
      L"<listview name='lv' pos='0,0,-0,-0'>"
      L"  <template itemHeight='41' colorHover='#EEF5FF' colorSelected='#CCE0FF'>"
      L"    <text name='txt_path' pos='10,0,300,-0' valign='middle' dotted='1'/>"
      L"    <text name='txt_size' pos='320,0,420,-0' valign='middle'/>"
      L"    <text name='txt_state' pos='430,0,510,-0' valign='middle'/>"
      L"    <imgbtn name='btn_remove' pos='-40,10,-10,-10' colorBkgnd='#DDDDDD'/>"
      L"  </template>"
      L"</listview>");
  // The list fills 800 x 500, so with 41 px rows about 13 panels are in view at once (500 / 41 is
  // 12.2, plus a partly shown row).
  root->Move(RECT{0, 0, 800, 500});
  auto* lv = static_cast<SListView*>(root->FindChildByName(L"lv"));
  auto* rows = new Rows;
  lv->SetAdapter(rows);
  rows->Release();

  IRenderTarget* rt = nullptr;
  rf = app.GetRenderFactory();
  rf->CreateRenderTarget(&rt, 800, 500);
  const RECT all{0, 0, 800, 500};
  // One full paint before the clock starts, so the first panels are built and the first paint is
  // not part of the average.
  container.RedrawRegion(rt, all);

  const int steps = 2000;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) {
    // The -120 is one wheel notch toward the bottom, cast to WORD so that it fits into the high
    // word of wParam; the list scrolls and binds the rows that come into view.
    lv->SSendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(100, 100));
    container.RedrawRegion(rt, all);
  }
  const auto t1 = std::chrono::steady_clock::now();
  // The average per step in microseconds: the whole loop's time divided by the 2000 steps.
  const double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / steps;
  std::printf("list view, 10000 rows of 41 px in 800x500: %.1f us per scroll step (bind + paint), %zu row panels built\n",
              us, lv->GetVisibleItemCount());
  rt->Release();
  return 0;
}
