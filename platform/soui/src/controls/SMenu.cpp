/*
 * Holds menu items in a vector, filled from XML or through the Win32-style calls, and shows them
 * as a modal popup. TrackPopupMenu measures the items, keeps the menu inside the monitor's work
 * area, opens an SMenuPopup holding an SMenuListWnd, and runs a modal loop until EndMenu sets
 * ended_. EndMenu is reached by a click, Enter, Escape or dismissal. The chosen id is returned,
 * and unless TPM_RETURNCMD is given it is also sent to the owner as WM_COMMAND. SMenuEx adds one
 * attribute-setting object per command id; that object looks up its item again on each call.
 */
#include "soui/controls/SMenu.h"

#include <algorithm>

#include "ControlUtil.h"
#include "soui/SAttrParse.h"
#include "win32/modal_loop.h"

namespace SOUI {
using namespace ctl;

// Only attributes that are present change a field; each number uses its current value as the
// default.
void SMenuAttr::Load(pugi::xml_node node) {
  auto text = [&](const char* name) { return Utf8(node.attribute(name).value()); };
  auto color = [&](const char* name, COLORREF& out) {
    if (node.attribute(name)) ResolveColor(text(name).c_str(), out);
  };
  auto skin = [&](const char* name, ISkinObj*& out) {
    if (node.attribute(name)) out = SkinByName(text(name).c_str());
  };
  skin("itemSkin", itemSkin);
  skin("iconSkin", iconSkin);
  skin("sepSkin", sepSkin);
  skin("checkSkin", checkSkin);
  color("colorBkgnd", colorBkgnd);
  color("colorText", colorText);
  color("colorTextSel", colorTextSel);
  color("colorItemSel", colorItemSel);
  color("colorTextDisable", colorTextDisable);
  color("colorBorder", colorBorder);
  itemHeight = node.attribute("itemHeight").as_int(itemHeight);
  sepHeight = node.attribute("sepHeight").as_int(sepHeight);
  iconMargin = node.attribute("iconMargin").as_int(iconMargin);
  textMargin = node.attribute("textMargin").as_int(textMargin);
  maxWidth = node.attribute("maxWidth").as_int(maxWidth);
  minWidth = node.attribute("minWidth").as_int(minWidth);
  if (node.attribute("font")) font = text("font");
}

namespace {

class SMenuPopup : public SPopupWnd {
 public:
  explicit SMenuPopup(SMenuBase* menu) : menu_(menu) {}

 protected:
  // Dismissing the popup ends the menu with id 0, the same as cancelling.
  void OnDismiss() override { menu_->EndMenu(0); }

 private:
  SMenuBase* menu_;
};

// The items of a running menu: hover and arrow keys pick one, a click or
// Enter chooses it, Escape cancels.
class SMenuListWnd : public SWindow {
 public:
  SMenuListWnd(SMenuBase* menu, int scale) : menu_(menu), scale_(scale) {
    const SMenuAttr& a = menu->GetAttr();
    // font_ is set here only when the menu names a font and an application object exists.
    if (!a.font.empty() && App()) font_ = App()->CreateFontFromText(a.font.c_str(), scale);
  }

  int ItemHeight(const SMenuItemInfo& it) const {
    const SMenuAttr& a = menu_->GetAttr();
    // Heights are scale percentages: an itemHeight of 24 at scale 150 gives 36.
    return (it.separator ? a.sepHeight : a.itemHeight) * scale_ / 100;
  }
  // The top is summed item by item from the client top plus 1 for the border, matching the 2
  // pixels of border that MeasureMenu adds.
  RECT ItemRect(int pos) const {
    const RECT rc = GetClientRect();
    int top = rc.top + 1;
    for (int i = 0; i < pos; ++i) top += ItemHeight(*menu_->GetItemInfo(i));
    return RECT{rc.left + 1, top, rc.right - 1, top + ItemHeight(*menu_->GetItemInfo(pos))};
  }
  // Returns -1 over the border or below the last item.
  int ItemAt(POINT pt) const {
    for (int i = 0; i < menu_->GetMenuItemCount(); ++i)
      if (PtIn(ItemRect(i), pt)) return i;
    return -1;
  }
  bool Selectable(int pos) const {
    const SMenuItemInfo* it = menu_->GetItemInfo(pos);
    // Out-of-range positions such as -1 get null and so are never selectable.
    return it && !it->separator && !it->disabled;
  }
  void SetHot(int pos) {
    if (pos == hot_) return;
    hot_ = pos;
    Invalidate();
  }
  // Wraps around the list and tries at most n positions, so a menu with nothing selectable leaves
  // hot_ unchanged. From -1, down starts at 0 and up at n-1; with n 4, hot 3 and dir 1, the next
  // position is 0.
  void Step(int dir) {
    const int n = menu_->GetMenuItemCount();
    int pos = hot_;
    for (int k = 0; k < n; ++k) {
      pos = pos < 0 ? (dir > 0 ? 0 : n - 1) : (pos + dir + n) % n;
      if (Selectable(pos)) {
        SetHot(pos);
        return;
      }
    }
  }
  void Choose(int pos) {
    // Ignores -1, separators and disabled items.
    if (Selectable(pos)) menu_->EndMenu(menu_->GetItemInfo(pos)->id);
  }

 protected:
  BOOL OnEraseBkgnd(IRenderTarget* rt) override {
    const SMenuAttr& a = menu_->GetAttr();
    const RECT rc = GetClientRect();
    rt->FillRectangle(rc, a.colorBkgnd);
    DrawBorder(rt, rc, a.colorBorder);
    return TRUE;
  }
  void OnPaint(IRenderTarget* rt) override {
    const SMenuAttr& a = menu_->GetAttr();
    for (int i = 0; i < menu_->GetMenuItemCount(); ++i) {
      const SMenuItemInfo& it = *menu_->GetItemInfo(i);
      const RECT rc = ItemRect(i);
      if (it.separator) {
        const int y = (rc.top + rc.bottom) / 2;
        if (a.sepSkin) a.sepSkin->Draw(rt, RECT{rc.left + 4, y, rc.right - 4, y + 1}, 0);
        else rt->FillRectangle(RECT{rc.left + 4, y, rc.right - 4, y + 1}, a.colorBorder);
        continue;
      }
      // Disabled items are never drawn as selected.
      const bool sel = i == hot_ && !it.disabled;
      // Uses state 1 when selected, clamped to the skin's last state, so a one-state skin always
      // draws state 0.
      if (a.itemSkin) a.itemSkin->Draw(rt, rc, std::min(sel ? 1 : 0, a.itemSkin->GetStates() - 1));
      else if (sel) rt->FillRectangle(rc, a.colorItemSel);
      int x = rc.left + a.iconMargin * scale_ / 100;
      // The icon width is reserved even for items without an icon, so all texts start at the same
      // x.
      const int iconW = a.iconSkin ? a.iconSkin->GetSkinSize().cx : 0;
      if (a.iconSkin && it.icon >= 0) {
        const SIZE sz = a.iconSkin->GetSkinSize();
        const int top = rc.top + (Height(rc) - sz.cy) / 2;
        a.iconSkin->Draw(rt, RECT{x, top, x + sz.cx, top + sz.cy}, it.icon);
      } else if (it.checked) {
        const int cy = (rc.top + rc.bottom) / 2;
        rt->FillRectangle(RECT{x + 2, cy - 3, x + 8, cy + 3}, sel ? a.colorTextSel : a.colorText);
      }
      x += iconW + a.textMargin * scale_ / 100;
      const RECT text{x, rc.top, rc.right - a.textMargin * scale_ / 100, rc.bottom};
      DrawTextIn(rt, font_, it.disabled ? a.colorTextDisable : sel ? a.colorTextSel : a.colorText, it.text.c_str(), -1, text,
                 DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
  }
  void OnMouseMove(UINT, POINT pt) override {
    const int pos = ItemAt(pt);
    if (Selectable(pos)) SetHot(pos);
  }
  // Empty, so an item is chosen on release.
  void OnLButtonDown(UINT, POINT) override {}
  void OnLButtonUp(UINT, POINT pt) override { Choose(ItemAt(pt)); }
  void OnMouseLeave() override { SetHot(-1); }
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (msg == WM_KEYDOWN) {
      result = 0;
      switch (wParam) {
        case VK_UP: Step(-1); return TRUE;
        case VK_DOWN: Step(1); return TRUE;
        case VK_RETURN: case VK_SPACE: Choose(hot_); return TRUE;
        case VK_ESCAPE: menu_->EndMenu(0); return TRUE;
        // Every other key is swallowed while the menu runs.
        default: return TRUE;
      }
    }
    return SWindow::ProcessSwndMessage(msg, wParam, lParam, result);
  }

 private:
  SMenuBase* menu_;
  int scale_;
  int hot_ = -1;
};

}  // namespace

// ---------------------------------------------------------------- base

SMenuBase::~SMenuBase() {
  // Closes a popup that is still open.
  if (wnd_) wnd_->Close();
}

BOOL SMenuBase::LoadMenu(LPCWSTR resName, LPCWSTR type) {
  std::wstring t, name;
  // With an explicit type, resName is used whole as the name; otherwise type and name come from
  // resName through SplitResName, which is given L"SMENU".
  if (type && *type) {
    t = type;
    name = resName ? resName : L"";
  } else {
    SplitResName(resName, L"SMENU", t, name);
  }
  pugi::xml_document doc;
  if (!App() || !App()->LoadXmlDocument(doc, name.c_str(), t.c_str())) return FALSE;
  return LoadMenuFromXml(doc.document_element());
}

BOOL SMenuBase::LoadMenuFromXml(pugi::xml_node root) {
  const std::wstring rootName = Utf8(root.name());
  const bool ex = EqualNoCase(RootName(), L"menuRoot");
  // The root must match RootName(); when that is menuRoot, a menuItem root is accepted too.
  if (!EqualNoCase(rootName.c_str(), RootName()) && !(ex && EqualNoCase(rootName.c_str(), L"menuItem"))) return FALSE;
  attr_.Load(root);
  for (pugi::xml_node child : root.children()) {
    if (child.type() != pugi::node_element) continue;
    SMenuItemInfo info;
    const std::wstring n = Utf8(child.name());
    // sep elements become separators with default fields; elements that are neither sep nor
    // ItemName() are skipped.
    if (EqualNoCase(n.c_str(), L"sep")) {
      info.separator = true;
    } else if (EqualNoCase(n.c_str(), ItemName())) {
      info.id = child.attribute("id").as_uint(0);
      // The element's text wins; the text attribute is used only when that text is empty.
      info.text = NodeText(child);
      if (info.text.empty()) info.text = ResolveString(Utf8(child.attribute("text").value()).c_str());
      info.icon = child.attribute("icon").as_int(-1);
      // An item is disabled when disable is true or enable is false.
      info.disabled = child.attribute("disable").as_bool(false) || !child.attribute("enable").as_bool(true);
      info.checked = child.attribute("check").as_bool(false);
    } else {
      continue;
    }
    InsertItem(-1, info);
  }
  return TRUE;
}

const SMenuItemInfo* SMenuBase::GetItemInfo(int pos) const {
  return pos >= 0 && pos < GetMenuItemCount() ? &items_[pos] : nullptr;
}

// Returns the first match, and separators never match even when their id is equal.
int SMenuBase::FindCommand(UINT id) const {
  for (int i = 0; i < GetMenuItemCount(); ++i)
    if (!items_[i].separator && items_[i].id == id) return i;
  return -1;
}

int SMenuBase::ResolvePos(UINT uPosition, UINT uFlags) const {
  if (uFlags & MF_BYPOSITION) {
    const int pos = static_cast<int>(uPosition);
    // Out-of-range positions append; (UINT)-1 becomes -1 here, which AppendMenu relies on.
    return pos < 0 || pos > GetMenuItemCount() ? GetMenuItemCount() : pos;
  }
  const int pos = FindCommand(uPosition);
  // An unknown command id also appends.
  return pos < 0 ? GetMenuItemCount() : pos;
}

SMenuItemInfo SMenuBase::MakeItem(UINT uFlags, UINT id, LPCWSTR text, int icon) {
  SMenuItemInfo info;
  info.id = id;
  info.text = text ? text : L"";
  info.icon = icon;
  info.separator = (uFlags & MF_SEPARATOR) != 0;
  info.disabled = (uFlags & (MF_GRAYED | MF_DISABLED)) != 0;
  info.checked = (uFlags & MF_CHECKED) != 0;
  return info;
}

BOOL SMenuBase::InsertItem(int pos, const SMenuItemInfo& info) {
  if (pos < 0 || pos > GetMenuItemCount()) pos = GetMenuItemCount();
  items_.insert(items_.begin() + pos, info);
  return TRUE;
}

BOOL SMenuBase::EnableMenuItem(UINT uId, UINT uEnable) {
  // Flags without MF_GRAYED or MF_DISABLED enable the item; FALSE when no item is found.
  const int pos = (uEnable & MF_BYPOSITION) ? static_cast<int>(uId) : FindCommand(uId);
  if (pos < 0 || pos >= GetMenuItemCount()) return FALSE;
  items_[pos].disabled = (uEnable & (MF_GRAYED | MF_DISABLED)) != 0;
  return TRUE;
}

// The height is 2 plus each scaled item height. The width is 2 plus the icon margin, both text
// margins, the icon width and the widest text. With margins 4 and 6, scale 100, an icon of 16 and
// text of 80, that is 2+16+16+80 = 114.
SIZE SMenuBase::MeasureMenu(int scale) {
  IFont* font = attr_.font.empty() || !App() ? nullptr : App()->CreateFontFromText(attr_.font.c_str(), scale);
  int textW = 0, h = 2;
  for (const SMenuItemInfo& it : items_) {
    h += (it.separator ? attr_.sepHeight : attr_.itemHeight) * scale / 100;
    if (!it.separator) textW = std::max<int>(textW, MeasureWndText(font, it.text.c_str(), -1, DT_SINGLELINE, -1).cx);
  }
  if (font) font->Release();
  const int iconW = attr_.iconSkin ? attr_.iconSkin->GetSkinSize().cx : 0;
  int w = 2 + (attr_.iconMargin + 2 * attr_.textMargin) * scale / 100 + iconW + textW;
  w = std::max(w, attr_.minWidth * scale / 100);
  // maxWidth applies only when positive and never pulls the width below minWidth.
  if (attr_.maxWidth > 0) w = std::min(w, std::max(attr_.maxWidth * scale / 100, attr_.minWidth * scale / 100));
  return SIZE{w, h};
}

void SMenuBase::EndMenu(UINT id) {
  // Ignored when no menu is running or one has already ended, so the first choice wins.
  if (!tracking_ || ended_) return;
  ended_ = true;
  chosen_ = id;
  // Wake the loop, which may be waiting for input.
  if (wnd_ && wnd_->m_hWnd) ::PostMessageW(wnd_->m_hWnd, WM_NULL, 0, 0);
}

UINT SMenuBase::TrackPopupMenu(UINT uFlags, int x, int y, HWND hWnd, const RECT*, int nScale) {
  // A nested call or an empty menu returns 0 without opening anything.
  if (tracking_ || items_.empty()) return 0;
  const SIZE sz = MeasureMenu(nScale);
  // The align flags make x and y the right, centre, bottom or middle of the menu instead of its
  // top-left.
  if (uFlags & TPM_RIGHTALIGN) x -= sz.cx;
  else if (uFlags & TPM_CENTERALIGN) x -= sz.cx / 2;
  if (uFlags & TPM_BOTTOMALIGN) y -= sz.cy;
  else if (uFlags & TPM_VCENTERALIGN) y -= sz.cy / 2;
  // Keep the menu on the monitor's work area, opening the other way when needed.
  MONITORINFO mi{sizeof(MONITORINFO), {}, {}, 0};
  if (::GetMonitorInfoW(::MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST), &mi)) {
    // Overflowing the right edge opens the menu to the left of the point: with x 1800, width 200
    // and a right edge of 1920, x becomes 1600, never less than the work area's left edge.
    if (x + sz.cx > mi.rcWork.right) x = std::max<int>(mi.rcWork.left, x - sz.cx);
    if (y + sz.cy > mi.rcWork.bottom) y = std::max<int>(mi.rcWork.top, y - sz.cy);
  }
  tracking_ = true;
  // Reset for this run, so the loop's condition and the returned id come from this run only.
  ended_ = false;
  chosen_ = 0;
  wnd_ = std::make_unique<SMenuPopup>(this);
  auto* list = new SMenuListWnd(this, nScale);
  list_ = list;
  const bool opened = wnd_->Open(hWnd, RECT{x, y, x + sz.cx, y + sz.cy}, list, true);
  list->Release();
  if (opened) {
    list->SetFocus();
    // Spins until ended_ is set by EndMenu, which also posts WM_NULL to wake the loop.
    Win32RunModalLoop([this] { return ended_; });
  }
  list_ = nullptr;
  // Runs even when Open failed, so the popup is never left open.
  if (wnd_) wnd_->Close();
  tracking_ = false;
  const UINT id = chosen_;
  // WM_COMMAND is sent only for a nonzero id with an owner window and without TPM_RETURNCMD; the
  // id is returned in every case.
  if (id && hWnd && !(uFlags & TPM_RETURNCMD)) ::SendMessageW(hWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  return id;
}

// ---------------------------------------------------------------- SMenu

BOOL SMenu::AppendMenu(UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem, int iIcon) {
  // By position with (UINT)-1, which ResolvePos turns into an append.
  return InsertMenu(static_cast<UINT>(-1), uFlags | MF_BYPOSITION, uIDNewItem, lpNewItem, iIcon);
}

BOOL SMenu::InsertMenu(UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem, int iIcon) {
  return InsertItem(ResolvePos(uPosition, uFlags), MakeItem(uFlags, static_cast<UINT>(uIDNewItem), lpNewItem, iIcon));
}

// ---------------------------------------------------------------- SMenuEx

HRESULT SMenuExItem::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  // The item is found by id on each call, so the object follows its item when positions shift;
  // E_FAIL once the id is gone or for an unknown attribute.
  SMenuItemInfo* info = menu_->ItemInfoById(id_);
  if (!info) return E_FAIL;
  // enable is stored inverted as disabled.
  if (EqualNoCase(name, L"icon")) info->icon = ParseInt(value);
  else if (EqualNoCase(name, L"text")) info->text = ResolveString(value);
  else if (EqualNoCase(name, L"enable")) info->disabled = !ParseBool(value);
  else if (EqualNoCase(name, L"check")) info->checked = ParseBool(value);
  else return E_FAIL;
  return S_OK;
}

SMenuEx::~SMenuEx() {
  // The menu holds one reference to each item object it created.
  for (SMenuExItem* item : itemObjects_) item->Release();
}

SMenuItemInfo* SMenuEx::ItemInfoById(UINT id) {
  const int pos = FindCommand(id);
  return pos < 0 ? nullptr : &items_[pos];
}

SMenuExItem* SMenuEx::InsertMenu(UINT uPos, UINT uFlag, int nIDNewItem, LPCWSTR strText, int iIcon) {
  const SMenuItemInfo info = MakeItem(uFlag, static_cast<UINT>(nIDNewItem), strText, iIcon);
  InsertItem(ResolvePos(uPos, uFlag), info);
  // Separators get no item object; with duplicate ids, the object is for the first item with that
  // id.
  return info.separator ? nullptr : GetMenuItem(nIDNewItem, TRUE);
}

BOOL SMenuEx::AppendMenu(UINT uFlags, int nIDNewItem, LPCWSTR strText, int iIcon) {
  InsertMenu(static_cast<UINT>(-1), uFlags | MF_BYPOSITION, nIDNewItem, strText, iIcon);
  return TRUE;
}

SMenuExItem* SMenuEx::GetMenuItem(int nID, BOOL byCommand) {
  // When byCommand is FALSE, nID is taken as a position.
  const int pos = byCommand ? FindCommand(static_cast<UINT>(nID)) : nID;
  const SMenuItemInfo* info = GetItemInfo(pos);
  if (!info || info->separator) return nullptr;
  // Reuses the existing object for that id, so each id has one object.
  for (SMenuExItem* item : itemObjects_)
    if (item->GetID() == info->id) return item;
  auto* item = new SMenuExItem(this, info->id);
  itemObjects_.push_back(item);
  return item;
}

}  // namespace SOUI
