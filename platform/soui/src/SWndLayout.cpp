/*
 * Positions windows. A window's rect is rcWindow_, its client rect is that rect minus margin_, and
 * children are placed inside the client rect minus padding_. OnRelayout stores a new rect,
 * invalidates the old and new areas, sends WM_SIZE when the size changed and then lays out the
 * children, so placing a window recurses through its subtree. Anchor layout places each child from
 * position items relative to the area or the previous child, while box layout stacks children
 * along one axis and shares the leftover room by weight. Windows placed with Move float and keep
 * their rect, though their own children are still laid out. GetDesiredSize measures text, children
 * and skin for wrap-content sizes.
 */
#include <algorithm>
#include <cmath>

#include "soui/SApp.h"
#include "soui/SWnd.h"

namespace SOUI {
namespace {

int W(const RECT& r) { return r.right - r.left; }
int H(const RECT& r) { return r.bottom - r.top; }

RECT Deflate(RECT r, const RECT& by) {
  r.left += by.left;
  r.top += by.top;
  r.right -= by.right;
  r.bottom -= by.bottom;
  // Collapses to zero size instead of going negative: a width of 10 with 8 taken from each side
  // gives width 0.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

}  // namespace

RECT SWindow::GetClientRect() const { return Deflate(rcWindow_, margin_); }

RECT SWindow::GetChildrenLayoutRect() const { return Deflate(GetClientRect(), padding_); }

void SWindow::Move(const RECT& rc) {
  // Marks the window as floating, so its parent's layout no longer moves it; a later pos attribute
  // clears this.
  float_ = true;
  OnRelayout(rc);
}

void SWindow::Move(int x, int y, int cx, int cy) {
  // A negative cx or cy keeps the current width or height.
  if (cx < 0) cx = W(rcWindow_);
  if (cy < 0) cy = H(rcWindow_);
  Move(RECT{x, y, x + cx, y + cy});
}

void SWindow::OnRelayout(const RECT& rc) {
  const bool sized = W(rc) != W(rcWindow_) || H(rc) != H(rcWindow_);
  const bool moved = sized || rc.left != rcWindow_.left || rc.top != rcWindow_.top;
  // Invalidated before and after the change, so both the old and the new area are repainted.
  if (moved) Invalidate();
  rcWindow_ = rc;
  if (moved) Invalidate();
  // Kept alive across WM_SIZE, since a size handler may destroy the window.
  AddRef();  // a size handler may destroy the window
  if (sized) SSendMessage(WM_SIZE, 0, MAKELPARAM(W(rc), H(rc)));
  UpdateChildrenPosition();
  Release();
}

void SWindow::RequestRelayout() {
  // A change in this window's size affects where its siblings go, so the parent is marked dirty; a
  // root window marks itself.
  SWindow* owner = parent_ ? parent_ : this;
  owner->layoutDirty_ = true;
  if (container_) container_->OnRelayoutRequested();
}

void SWindow::UpdateLayout() {
  // A dirty window lays out its whole subtree through OnRelayout, so only clean windows need to
  // search their children for dirty ones.
  if (layoutDirty_) {
    UpdateChildrenPosition();
    return;
  }
  for (SWindow* child : children_) child->UpdateLayout();
}

void SWindow::UpdateChildrenPosition() {
  layoutDirty_ = false;
  if (layoutOwner_.type == Layout_Anchor)
    LayoutAnchorChildren();
  else
    LayoutBoxChildren(layoutOwner_.type == Layout_VBox);
}

SIZE SWindow::ChildSize(SWindow* child, int roomW, int roomH) {
  const SLayoutParam& lp = child->layout_;
  SIZE desired{0, 0};
  // Measured only when a dimension wraps its content. A fixed size is passed as the hint for that
  // axis, and -1 otherwise.
  if (lp.width == SIZE_WRAP_CONTENT || lp.height == SIZE_WRAP_CONTENT)
    desired = child->GetDesiredSize(lp.width >= 0 ? lp.width : -1, lp.height >= 0 ? lp.height : -1);
  SIZE sz;
  // A fixed width of 50 gives 50; match-parent with roomW of -5 gives 0; wrap-content takes the
  // measured width.
  sz.cx = lp.width >= 0 ? lp.width : lp.width == SIZE_MATCH_PARENT ? std::max(roomW, 0) : desired.cx;
  sz.cy = lp.height >= 0 ? lp.height : lp.height == SIZE_MATCH_PARENT ? std::max(roomH, 0) : desired.cy;
  return sz;
}

RECT SWindow::AnchorRect(SWindow* child, const RECT& area, const RECT& prev) {
  const SLayoutParam& lp = child->layout_;
  // Turns one position item into a coordinate. For example, Percent 50 over an area from 10 to 110
  // gives 10 + 100 * 50 / 100 = 60.
  auto eval = [&](const SPosItem& item, bool horz) -> LONG {
    const LONG nearEdge = horz ? area.left : area.top, farEdge = horz ? area.right : area.bottom;
    const float v = item.value;
    float r = 0;
    switch (item.ref) {
      case SPosItem::Near: r = nearEdge + v; break;
      case SPosItem::Far: r = farEdge - v; break;
      case SPosItem::PrevFar: r = (horz ? prev.right : prev.bottom) + v; break;
      case SPosItem::PrevNear: r = (horz ? prev.left : prev.top) + v; break;
      case SPosItem::Center: r = (nearEdge + farEdge) / 2 + v; break;
      case SPosItem::Percent: r = nearEdge + (farEdge - nearEdge) * v / 100; break;
    }
    return static_cast<LONG>(std::lround(r));
  };
  RECT rc;
  // Four items give the full rect, with right and bottom kept no less than left and top. Two items
  // give the top-left corner, with the size taken from ChildSize using the room up to the area's
  // far edges. Any other count starts at the area's top-left.
  if (lp.posCount == 4) {
    rc = RECT{eval(lp.pos[0], true), eval(lp.pos[1], false), eval(lp.pos[2], true), eval(lp.pos[3], false)};
    rc.right = std::max(rc.right, rc.left);
    rc.bottom = std::max(rc.bottom, rc.top);
  } else {
    const LONG x = lp.posCount == 2 ? eval(lp.pos[0], true) : area.left;
    const LONG y = lp.posCount == 2 ? eval(lp.pos[1], false) : area.top;
    SIZE sz = ChildSize(child, area.right - x, area.bottom - y);
    rc = RECT{x, y, x + sz.cx, y + sz.cy};
  }
  // Offsets are fractions of the window's own size: offsetX -0.5 on a width of 40 shifts it left
  // by 20.
  const LONG dx = std::lround(lp.offsetX * W(rc)), dy = std::lround(lp.offsetY * H(rc));
  rc.left += dx;
  rc.right += dx;
  rc.top += dy;
  rc.bottom += dy;
  return rc;
}

void SWindow::LayoutAnchorChildren() {
  const RECT area = GetChildrenLayoutRect();
  // A zero-size rect at the area's top-left, so a first child placed after the previous one starts
  // from the area's corner.
  RECT prev{area.left, area.top, area.left, area.top};
  for (SWindow* child : children_) {
    if (!child->IsVisible()) continue;
    if (child->float_) {
      child->UpdateChildrenPosition();
    } else {
      child->OnRelayout(AnchorRect(child, area, prev));
    }
    // Floating children count as the previous window too.
    prev = child->rcWindow_;
  }
}

void SWindow::LayoutBoxChildren(bool vertical) {
  const RECT area = GetChildrenLayoutRect();
  const int mainRoom = vertical ? H(area) : W(area);
  const int crossRoom = vertical ? W(area) : H(area);
  struct Item {
    SWindow* wnd;
    int main, cross;
    float weight;
  };
  std::vector<Item> items;
  int used = 0;
  float totalWeight = 0;
  for (SWindow* child : children_) {
    if (!child->IsVisible()) continue;
    if (child->float_) {
      child->UpdateChildrenPosition();
      continue;
    }
    const SLayoutParam& lp = child->layout_;
    const RECT& ext = lp.extend;
    const int extMain = vertical ? ext.top + ext.bottom : ext.left + ext.right;
    const int extCross = vertical ? ext.left + ext.right : ext.top + ext.bottom;
    const int mainSpec = vertical ? lp.height : lp.width;
    float weight = lp.weight;
    // Match-parent on the main axis with no weight is treated as weight 1.
    if (mainSpec == SIZE_MATCH_PARENT && weight <= 0) weight = 1;  // fill what is left
    // Weighted children are measured with a main room of 0, so their size comes from the weighted
    // share below.
    SIZE sz = vertical ? ChildSize(child, crossRoom - extCross, weight > 0 ? 0 : mainRoom)
                       : ChildSize(child, weight > 0 ? 0 : mainRoom, crossRoom - extCross);
    int main = vertical ? sz.cy : sz.cx;
    // A weighted child with a fixed main size keeps that size and gets its share on top.
    if (weight > 0 && mainSpec < 0) main = 0;  // weighted windows take their share only
    items.push_back(Item{child, main, vertical ? sz.cx : sz.cy, weight});
    used += main + extMain;
    totalWeight += weight;
  }
  if (items.empty()) return;
  // One interval between each pair of items, none before the first or after the last.
  used += layoutOwner_.interval * static_cast<int>(items.size() - 1);
  int remain = std::max(0, mainRoom - used);
  if (totalWeight > 0) {
    int given = 0;
    float seen = 0;
    for (Item& it : items) {
      if (it.weight <= 0) continue;
      seen += it.weight;
      // Cumulative rounding: the shares always add up to the room left.
      const int upTo = static_cast<int>(std::lround(remain * seen / totalWeight));
      it.main += upTo - given;
      given = upTo;
    }
  }
  int pos = vertical ? area.top : area.left;
  for (Item& it : items) {
    const SLayoutParam& lp = it.wnd->layout_;
    const RECT& ext = lp.extend;
    const int before = vertical ? ext.top : ext.left, after = vertical ? ext.bottom : ext.right;
    const int crossBefore = vertical ? ext.left : ext.top, crossAfter = vertical ? ext.right : ext.bottom;
    const int crossNear = vertical ? area.left : area.top;
    const int crossFar = vertical ? area.right : area.bottom;
    // A child's own gravity overrides the owner's; anything other than center or end places it at
    // the near edge.
    const int gravity = lp.gravity != Gravity_Unset ? lp.gravity : layoutOwner_.gravity;
    int c = crossNear + crossBefore;
    if (gravity == Gravity_Center)
      c = crossNear + crossBefore + (crossFar - crossNear - crossBefore - crossAfter - it.cross) / 2;
    else if (gravity == Gravity_End)
      c = crossFar - crossAfter - it.cross;
    pos += before;
    RECT rc = vertical ? RECT{c, pos, c + it.cross, pos + it.main} : RECT{pos, c, pos + it.main, c + it.cross};
    it.wnd->OnRelayout(rc);
    pos += it.main + after + layoutOwner_.interval;
  }
}

SIZE SWindow::MeasureText(int widthHint) {
  SIZE sz{0, 0};
  SApplication* app = SApplication::getSingletonPtr();
  IRenderTarget* rt = nullptr;
  // Gives 0 by 0 unless there is text, an application, a render factory and a 1 by 1 render
  // target.
  if (text_.empty() || !app || !app->GetRenderFactory() || !app->GetRenderFactory()->CreateRenderTarget(&rt, 1, 1))
    return sz;
  IFont* font = font_;
  // Both paths leave one reference in font, which is dropped after SelectFont; with no font of its
  // own, the window measures with a font made from empty text.
  if (font) font->AddRef();
  else font = app->CreateFontFromText(L"", GetScale());
  IFont* old = rt->SelectFont(font);
  // SelectFont hands back the previously selected font, which is released here.
  if (old) old->Release();
  if (font) font->Release();
  RECT rc{0, 0, widthHint > 0 ? widthHint : 0, 0};
  // The text wraps only when it is multi-line and a width hint is given; otherwise it is measured
  // as a single line with zero starting width.
  rt->DrawText(text_.c_str(), -1, &rc, DT_CALCRECT | (multiLines_ && widthHint > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  rt->Release();
  return SIZE{W(rc), H(rc)};
}

SIZE SWindow::MeasureChildren(int widthHint, int heightHint) {
  SIZE total{0, 0};
  const bool box = layoutOwner_.type != Layout_Anchor;
  const bool vertical = layoutOwner_.type == Layout_VBox;
  int count = 0;
  for (SWindow* child : children_) {
    if (!child->IsVisible() || child->float_) continue;
    const SLayoutParam& lp = child->layout_;
    // Windows that fill the parent add no size of their own.
    SIZE sz = ChildSize(child, 0, 0);
    const RECT& e = lp.extend;
    if (box) {
      const int w = sz.cx + e.left + e.right, h = sz.cy + e.top + e.bottom;
      if (vertical) {
        total.cy += h;
        total.cx = std::max<LONG>(total.cx, w);
      } else {
        total.cx += w;
        total.cy = std::max<LONG>(total.cy, h);
      }
      ++count;
      continue;
    }
    // Anchor layout: only windows placed from the near sides tell an extent.
    if (lp.posCount == 4) {
      // Only right and bottom edges measured from the near side give an extent; far or percent
      // edges depend on the parent's size.
      if (lp.pos[2].ref == SPosItem::Near) total.cx = std::max<LONG>(total.cx, std::lround(lp.pos[2].value));
      if (lp.pos[3].ref == SPosItem::Near) total.cy = std::max<LONG>(total.cy, std::lround(lp.pos[3].value));
    } else {
      // Items not taken from the near side count as 0, so the child's size alone sets the extent.
      const float x = lp.posCount == 2 && lp.pos[0].ref == SPosItem::Near ? lp.pos[0].value : 0;
      const float y = lp.posCount == 2 && lp.pos[1].ref == SPosItem::Near ? lp.pos[1].value : 0;
      total.cx = std::max<LONG>(total.cx, std::lround(x) + sz.cx);
      total.cy = std::max<LONG>(total.cy, std::lround(y) + sz.cy);
    }
  }
  // Adds the intervals between box items on the main axis, one fewer than the count.
  if (box && count > 1) (vertical ? total.cy : total.cx) += layoutOwner_.interval * (count - 1);
  return total;
}

SIZE SWindow::GetDesiredSize(int widthHint, int heightHint) {
  const int insetW = margin_.left + margin_.right + padding_.left + padding_.right;
  const int insetH = margin_.top + margin_.bottom + padding_.top + padding_.bottom;
  // The hints shrink by the insets, and -1 is passed when no hint is given.
  SIZE content = MeasureChildren(widthHint > 0 ? widthHint - insetW : -1, heightHint > 0 ? heightHint - insetH : -1);
  SIZE text = MeasureText(widthHint > 0 ? widthHint - insetW : -1);
  // The larger of the children's and the text's extent, plus the insets; the background skin's
  // size then acts as a minimum.
  SIZE sz{std::max(content.cx, text.cx) + insetW, std::max(content.cy, text.cy) + insetH};
  if (bgSkin_) {
    SIZE skin = bgSkin_->GetSkinSize();
    sz.cx = std::max(sz.cx, skin.cx);
    sz.cy = std::max(sz.cy, skin.cy);
  }
  return sz;
}

}  // namespace SOUI
