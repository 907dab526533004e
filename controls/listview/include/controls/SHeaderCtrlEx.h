// "header2": the toolkit header with plain integer column widths from the
// layout, a one-pixel divider skin between columns (and optionally after the
// last one), and widths that can fill the control in proportion to the
// layout's widths ("matchParent").
//   <header2 matchParent="1" dividerSkin="skin.div" dividerRight="1">
//     <items><item width="100">text</item></items>
//   </header2>
#pragma once

#include <vector>

#include "soui/controls/SHeaderCtrl.h"

namespace SOUI {

class SHeaderCtrlEx : public SHeaderCtrl {
  SOUI_CLASS_NAME_EX(SHeaderCtrlEx, SHeaderCtrl, L"header2", Window)
 public:
  SHeaderCtrlEx() = default;

  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  // Fails, creating nothing, without an "items" element.
  BOOL CreateChildren(pugi::xml_node node) override;
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  // Fills the client width again (only with matchParent).
  void UpdateColumnWidths();
  int GetColumnCount() const { return GetItemCount(); }
  bool IsMatchParent() const { return matchParent_ == 1; }
  bool FillsWidth() const override { return IsMatchParent(); }
  // The width a column had in the layout (0 when none was recorded).
  int GetLayoutWidth(int iItem) const;

  // The widths that fill `clientWidth` in proportion to `layoutWidths`: the
  // first column with a layout width takes what the others leave; columns
  // without one (or with a negative one) keep `current`.
  static std::vector<int> FillWidths(const std::vector<int>& layoutWidths, const std::vector<int>& current,
                                     int clientWidth);

 protected:
  void DrawItem(IRenderTarget* rt, const RECT& rcItem, const SHDITEM* pItem) override;
  // The plain window's cursor: no resize cursor over the column edges.
  BOOL OnSetCursor(POINT pt) override { return SWindow::OnSetCursor(pt); }

  std::vector<int> layoutWidths_;
  int matchParent_ = 0;
  int dividerRight_ = 0;
  ISkinObj* dividerSkin_ = nullptr;  // the skin pool keeps it
};

}  // namespace SOUI
