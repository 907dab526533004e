/*
 * Implements a tab control whose pages are STabPage children, kept in tab order in pages_, with
 * curSel_ the index of the visible page or -1 when there is none. Pages come from <page> elements
 * through CreateChildren or InsertItem; both go through AddPage, which inserts a page hidden and
 * placed beside the tab row by PlacePage. OnInitFinished or the selection methods then show one.
 * GetTabRect lays out the tab row and is reused by HitTest and OnPaint, so clicks and drawing
 * agree. Inserting and removing adjust curSel_ to keep naming the same page or a neighbour.
 */
#include "soui/controls/STabCtrl.h"

#include <algorithm>

#include "ControlUtil.h"
#include "soui/SAttrParse.h"
#include "soui/controls/SCtrlEvents.h"

namespace SOUI {
using namespace ctl;

HRESULT STabPage::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  if (EqualNoCase(name, L"title") || EqualNoCase(name, L"text")) {
    title_ = ResolveString(value);
    // The parent draws the tab titles, so it is the one repainted.
    if (!loading && GetParent()) GetParent()->Invalidate();
    return AfterAttribute(name, value, loading, S_FALSE);
  }
  if (EqualNoCase(name, L"iconIndex")) {
    icon_ = ParseInt(value);
    return AfterAttribute(name, value, loading, S_FALSE);
  }
  return SWindow::SetAttribute(name, value, loading);
}

void STabPage::SetTitle(LPCWSTR title) {
  title_ = title ? title : L"";
  if (GetParent()) GetParent()->Invalidate();
}

HRESULT STabCtrl::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  HRESULT hr = S_OK;
  if (EqualNoCase(name, L"curSel")) {
    // While loading, the pages may not exist yet, so the index is only stored; OnInitFinished
    // clamps and applies it.
    if (loading) curSel_ = ParseInt(value);
    else SetCurSel(ParseInt(value));
    return AfterAttribute(name, value, loading, S_FALSE);
  } else if (EqualNoCase(name, L"tabHeight")) {
    // A negative height clamps to 0, and a height of 0 hides the tab row: GetTabRect gives empty
    // rects and OnPaint draws nothing.
    tabHeight_ = std::max(0, ParseInt(value));
  } else if (EqualNoCase(name, L"tabWidth")) {
    tabWidth_ = std::max(0, ParseInt(value));
  } else if (EqualNoCase(name, L"tabInterval")) {
    tabInterval_ = ParseInt(value);
  } else if (EqualNoCase(name, L"tabAlign")) {
    // Any value but "left" puts the tabs on top.
    tabLeft_ = EqualNoCase(value, L"left");
  } else if (EqualNoCase(name, L"textPadding")) {
    textPadding_ = ParseInt(value);
  } else if (EqualNoCase(name, L"tabSkin")) {
    hr = SetSkinByName(tabSkin_, value, GetScale());
  } else if (EqualNoCase(name, L"iconSkin")) {
    hr = SetSkinByName(iconSkin_, value, GetScale());
  } else {
    return SWindow::SetAttribute(name, value, loading);
  }
  if (!loading && hr == S_OK)
    for (STabPage* p : pages_) PlacePage(p);
  return AfterAttribute(name, value, loading, hr);
}

void STabCtrl::PlacePage(STabPage* page) {
  // Pages fill the area beside the tab row, whatever their layout says.
  wchar_t pos[64];
  // Tabs on the left, tabHeight 30 and tabWidth 80 give "80,0,-0,-0"; tabWidth 0 makes the column
  // 1 pixel wide, and tabHeight 0 starts the page at 0.
  if (tabLeft_) swprintf(pos, 64, L"%d,0,-0,-0", tabHeight_ ? std::max(tabWidth_, 1) : 0);
  else swprintf(pos, 64, L"0,%d,-0,-0", tabHeight_);
  page->SetAttribute(L"pos", pos, TRUE);
  page->RequestRelayout();
}

STabPage* STabCtrl::AddPage(pugi::xml_node node, int nPos) {
  auto* page = new STabPage();
  SWindow* after = ICWND_LAST;
  // The page goes after the one now at nPos-1, or first for 0, so child order follows pages_; an
  // out-of-range nPos appends.
  if (nPos >= 0 && nPos < static_cast<int>(pages_.size())) after = nPos == 0 ? ICWND_FIRST : pages_[nPos - 1];
  InsertChild(page, after);
  page->Release();
  // The page is already in the tree when its XML is read, so a failure must destroy it as a child.
  if (!page->InitFromXml(node)) {
    DestroyChild(page);
    return nullptr;
  }
  PlacePage(page);
  // Every page starts hidden; the callers choose which one to show.
  page->ModifyState(WndState_Invisible, 0);
  // pages_ changes only after a successful init, so a failed page never enters the list.
  if (nPos < 0 || nPos >= static_cast<int>(pages_.size())) pages_.push_back(page);
  else pages_.insert(pages_.begin() + nPos, page);
  return page;
}

BOOL STabCtrl::CreateChildren(pugi::xml_node node) {
  BOOL ok = TRUE;
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    if (EqualNoCase(Utf8(child.name()).c_str(), L"page")) {
      // Any failed page makes the result FALSE, but later children are still created.
      ok = AddPage(child, -1) && ok;
    } else {
      // Anything else is an ordinary child (decorations over the pages).
      pugi::xml_document one;
      // SWindow::CreateChildren gets a temporary <include> whose only child is a copy of the
      // element, so non-page children are created in document order among the pages.
      one.append_child("include").append_copy(child);
      ok = SWindow::CreateChildren(one.child("include")) && ok;
    }
  }
  return ok;
}

void STabCtrl::OnInitFinished(pugi::xml_node) {
  // curSel_ still holds the index parsed from XML; it is cleared first so an empty control ends at
  // -1, and a stored 5 with three pages selects page 2.
  const int want = curSel_;
  curSel_ = -1;
  if (pages_.empty()) return;
  curSel_ = std::clamp(want, 0, static_cast<int>(pages_.size()) - 1);
  pages_[curSel_]->ModifyState(0, WndState_Invisible);
}

STabPage* STabCtrl::GetItem(int nIndex) const {
  return nIndex >= 0 && nIndex < static_cast<int>(pages_.size()) ? pages_[nIndex] : nullptr;
}

BOOL STabCtrl::SetCurSel(int nIndex) {
  if (nIndex < 0 || nIndex >= static_cast<int>(pages_.size())) return FALSE;
  if (nIndex == curSel_) return TRUE;
  const int old = curSel_;
  EventTabSelChanging changing(this);
  changing.uOldSel = old;
  changing.uNewSel = nIndex;
  // A handler may set bCancel to keep the old page.
  FireEvent(changing);
  if (changing.bCancel) return FALSE;
  // Hide first, then show, and repaint once: no frame shows both or neither.
  if (STabPage* o = GetItem(old)) o->ModifyState(WndState_Invisible, 0);
  pages_[nIndex]->ModifyState(0, WndState_Invisible);
  curSel_ = nIndex;
  pages_[nIndex]->RequestRelayout();
  Invalidate();
  EventTabSelChanged changed(this);
  changed.uOldSel = old;
  changed.uNewSel = nIndex;
  FireEvent(changed);
  return TRUE;
}

BOOL STabCtrl::SetCurSel(LPCWSTR title) {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (title && std::wstring(pages_[i]->GetTitle()) == title) return SetCurSel(static_cast<int>(i));
  return FALSE;
}

int STabCtrl::InsertItem(LPCWSTR xml, int nPos) {
  pugi::xml_document doc;
  const std::string text = WideToUtf8Text(xml);
  // A parse failure or a root other than <page> returns -1 and leaves the control unchanged.
  if (!doc.load_string(text.c_str())) return -1;
  pugi::xml_node node = doc.first_child();
  if (!EqualNoCase(Utf8(node.name()).c_str(), L"page")) return -1;
  STabPage* page = AddPage(node, nPos);
  if (!page) return -1;
  // AddPage appends when nPos is out of range, so the page's actual index is looked up.
  const int index = static_cast<int>(std::find(pages_.begin(), pages_.end(), page) - pages_.begin());
  // The first page inserted into an empty control becomes the selection and is shown.
  if (curSel_ < 0) {
    curSel_ = index;
    page->ModifyState(0, WndState_Invisible);
  } else if (index <= curSel_ && static_cast<int>(pages_.size()) > 1) {
    ++curSel_;
  }
  UpdateChildrenPosition();
  Invalidate();
  return index;
}

BOOL STabCtrl::RemoveItem(int nIndex) {
  STabPage* page = GetItem(nIndex);
  if (!page) return FALSE;
  pages_.erase(pages_.begin() + nIndex);
  DestroyChild(page);
  if (pages_.empty()) {
    curSel_ = -1;
  } else if (nIndex == curSel_) {
    curSel_ = -1;
    const int next = std::min(nIndex, static_cast<int>(pages_.size()) - 1);
    pages_[next]->ModifyState(0, WndState_Invisible);
    curSel_ = next;
  } else if (nIndex < curSel_) {
    --curSel_;
  }
  Invalidate();
  return TRUE;
}

RECT STabCtrl::GetTabRect(int nIndex) const {
  const RECT rc = GetClientRect();
  // No tab row or an index out of range gives an empty rect, which no point hits.
  if (tabHeight_ <= 0 || nIndex < 0 || nIndex >= static_cast<int>(pages_.size())) return RECT{0, 0, 0, 0};
  if (tabLeft_) {
    const int w = std::max(tabWidth_, 1);
    // Left tabs stack in a fixed-width column: index 2 with tabHeight 30 and tabInterval 4 starts
    // 68 pixels down.
    const int top = rc.top + nIndex * (tabHeight_ + tabInterval_);
    return RECT{rc.left, top, rc.left + w, top + tabHeight_};
  }
  int left = rc.left;
  // Top tabs are found by walking every earlier tab, since with tabWidth 0 each is as wide as its
  // title plus textPadding on both sides; the cost grows with the index, and HitTest and OnPaint
  // call this for every tab.
  for (int i = 0; i <= nIndex; ++i) {
    int w = tabWidth_;
    if (w == 0) w = MeasureWndText(font_, pages_[i]->GetTitle(), -1, DT_SINGLELINE, -1).cx + 2 * textPadding_;
    if (i == nIndex) return RECT{left, rc.top, left + w, rc.top + tabHeight_};
    left += w + tabInterval_;
  }
  return RECT{0, 0, 0, 0};
}

int STabCtrl::HitTest(POINT pt) const {
  for (int i = 0; i < static_cast<int>(pages_.size()); ++i)
    if (PtIn(GetTabRect(i), pt)) return i;
  return -1;
}

BOOL STabCtrl::OnEraseBkgnd(IRenderTarget* rt) { return SWindow::OnEraseBkgnd(rt); }

void STabCtrl::OnPaint(IRenderTarget* rt) {
  if (tabHeight_ <= 0) return;
  for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
    const RECT tab = GetTabRect(i);
    // Disabled overrides selected, which overrides hover.
    const int state = IsDisabled(TRUE) ? WndState_Disable : i == curSel_ ? WndState_PushDown : i == hover_ ? WndState_Hover : WndState_Normal;
    if (tabSkin_) {
      // The state is capped at the skin's last state.
      tabSkin_->Draw(rt, tab, std::min(state, tabSkin_->GetStates() - 1));
    } else {
      static const COLORREF face[4] = {RGBA(0xF0, 0xF0, 0xF0, 255), RGBA(0xE6, 0xF0, 0xFB, 255),
                                       RGBA(0xFF, 0xFF, 0xFF, 255), RGBA(0xEE, 0xEE, 0xEE, 255)};
      rt->FillRectangle(tab, face[state]);
      if (i == curSel_) rt->FillRectangle(RECT{tab.left, tab.bottom - 2, tab.right, tab.bottom}, RGBA(0x2F, 0x8F, 0xEF, 255));
    }
    RECT text = tab;
    // A negative icon index means no icon; with one, the title is centred in the space to the
    // icon's right.
    if (iconSkin_ && pages_[i]->GetIconIndex() >= 0) {
      const SIZE sz = iconSkin_->GetSkinSize();
      const RECT icon{tab.left + 4, tab.top + (Height(tab) - sz.cy) / 2, tab.left + 4 + sz.cx, tab.top + (Height(tab) - sz.cy) / 2 + sz.cy};
      iconSkin_->Draw(rt, icon, pages_[i]->GetIconIndex());
      text.left = icon.right;
    }
    DrawText(rt, pages_[i]->GetTitle(), -1, text, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
}

void STabCtrl::OnLButtonDown(UINT, POINT pt) {
  const int hit = HitTest(pt);
  // A click outside every tab does nothing, and the changing event may still refuse the selection.
  if (hit >= 0) SetCurSel(hit);
}

void STabCtrl::OnMouseMove(UINT, POINT pt) {
  const int hit = HitTest(pt);
  // Repaints only when the hovered tab changes.
  if (hit == hover_) return;
  hover_ = hit;
  Invalidate();
}

void STabCtrl::OnMouseLeave() {
  SWindow::OnMouseLeave();
  hover_ = -1;
}

}  // namespace SOUI
