// Item panels and the list views built on them: "listview" (rows, one
// column) and "tileview" (tiles flowing in lines). An adapter supplies the
// items; only the visible ones have panels, recycled per view type.
#pragma once

#include <memory>
#include <vector>

#include "soui/SwndContainerImpl.h"
#include "soui/controls/SAdapterBase.h"
#include "soui/controls/SCtrlEvents.h"
#include "soui/controls/SListViewItemLocator.h"
#include "soui/controls/SPanel.h"

namespace SOUI {

class SItemPanel;

// What an item panel needs from the view that holds it.
struct IItemContainer {
  virtual ~IItemContainer() = default;
  virtual SWindow* GetItemHostWindow() = 0;  // the view: capture, focus, redraw
  virtual void OnItemSetCapture(SItemPanel* item, BOOL capture) = 0;
  virtual void OnItemRequestRelayout(SItemPanel* item) = 0;
  virtual BOOL IsItemRedrawDelay() const = 0;
};

// One visible item: the root of its own window tree, built from the view's
// template, placed in the view's host coordinates. The view forwards mouse
// and key messages; events of its windows reach their subscribers, then the
// host window's event map.
class SItemPanel : public SWindow {
  SOUI_CLASS_NAME_EX(SItemPanel, SWindow, L"itemPanel", Window)
 public:
  static SItemPanel* Create(IItemContainer* owner, pugi::xml_node xmlNode);
  // Ends the panel (its windows are destroyed and its reference dropped).
  void Destroy();

  int GetItemIndex() const { return index_; }
  void SetItemIndex(int index) { index_ = index; }
  ULONG_PTR GetItemData() const { return itemData_; }
  void SetItemData(ULONG_PTR data) { itemData_ = data; }
  int GetViewType() const { return viewType_; }
  void SetViewType(int type) { viewType_ = type; }
  // "colorNormal", "colorHover", "colorSelected" backgrounds by item state
  // (set on the template element).
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;

  // A mouse or key message from the view (host coordinates); `handled` as the
  // container's.
  LRESULT DoFrameEvent(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled = nullptr);
  // The window under the pointer inside the panel (0: none).
  SWND GetItemHover() const;
  void Draw(IRenderTarget* rt, const RECT& clip);
  // Lays out what is pending inside the panel.
  void UpdateLayoutNow();

 protected:
  SItemPanel() = default;
  ~SItemPanel() override;
  BOOL OnEraseBkgnd(IRenderTarget* rt) override;
  // Clicks belong to the view (item events), not to command handlers.
  void OnClick() override {}

 private:
  class Host;
  friend class Host;
  IItemContainer* owner_ = nullptr;
  Host* host_ = nullptr;
  int index_ = -1;
  int viewType_ = 0;
  ULONG_PTR itemData_ = 0;
  COLORREF crNormal_ = CR_INVALID, crHover_ = CR_INVALID, crSelected_ = CR_INVALID;
};

// The machinery every item view shares: adapter and observer, template,
// visible panels and recycle bins, selection, hover and capture forwarding.
class SItemViewBase : public SPanel, public IItemContainer {
 public:
  SItemViewBase();
  ~SItemViewBase() override;

  BOOL SetAdapter(ILvAdapter* adapter);
  ILvAdapter* GetAdapter() const { return adapter_; }
  // The current item, -1 for none.
  int GetSel() const { return sel_; }
  // Makes an item current; events 15100 (may cancel) and 15101 only with bNotify.
  virtual void SetSel(int iItem, BOOL bNotify = FALSE);
  void EnsureVisible(int iItem);
  // The panel showing an item, or null when the item is not visible.
  SItemPanel* GetItemPanel(int iItem) const;
  size_t GetVisibleItemCount() const { return visible_.size(); }
  // The item at a point (host coordinates), -1 for none.
  int HitTest(POINT pt) const;
  // The window under the pointer inside the hovered item (its panel when
  // nothing deeper), or null; tooltips look here.
  SWindow* GetHoverItemWindow() const;
  // The item's rectangle in host coordinates.
  virtual RECT GetItemRect(int iItem) const = 0;
  // Where items show: the client rectangle, below the header of a multi-column list.
  virtual RECT GetItemsArea() const { return GetClientRect(); }

  void onDataSetChanged();
  void onDataSetInvalidated();
  void onItemDataChanged(int iItem);

  // "wantTab", "hotTrack", "dividerSkin", "dividerSize".
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  BOOL CreateChildren(pugi::xml_node node) override;
  BOOL OnScroll(BOOL bVertical, UINT uCode, int nPos) override;

  // IItemContainer
  SWindow* GetItemHostWindow() override { return this; }
  void OnItemSetCapture(SItemPanel* item, BOOL capture) override;
  void OnItemRequestRelayout(SItemPanel* item) override;
  BOOL IsItemRedrawDelay() const override { return FALSE; }

 protected:
  // The template element was read; views take their sizes from it.
  virtual void OnTemplateLoaded(pugi::xml_node tpl) = 0;
  // Content extent in pixels and the range of items to show for a position.
  virtual void UpdateContentExtent() = 0;
  virtual void GetVisibleRange(int* first, int* last) = 0;
  // The panel of an item was filled: place it (and measure flexible rows).
  virtual void PlacePanel(SItemPanel* panel, int iItem);
  // Keyboard navigation: the item one step away in that direction.
  virtual int NavigateItem(int from, UINT vk) = 0;

  void OnPaint(IRenderTarget* rt) override;
  BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void OnSize(UINT type, SIZE size) override;
  void OnScrollPosChanged(BOOL bVertical, int oldPos, int newPos) override;
  void OnDestroy() override;

  // Drops the adapter and every panel; no virtual calls (destructors use it).
  void DetachAdapter();
  // Builds the panels of the visible items, recycling the rest.
  void UpdateVisibleItems();
  // One build; false when the user's code it ran took the rows' data away
  // (another adapter, recycled rows) before it ended.
  bool BuildVisibleItems();
  void RecycleAll();
  // The adapter's calls, events and the rows' windows are the user's code:
  // they may replace the adapter, recycle the rows or destroy the view. Work
  // that runs such code notes `resets_` first and goes on only while it
  // stands, keeping no panel it has not looked up again.
  bool Stands(unsigned resets) const { return !gone_ && resets == resets_; }
  SItemPanel* TakePanel(int viewType);
  void SetHoverItem(int iItem, UINT msg, WPARAM wParam, LPARAM lParam);
  bool OnPanelClick(EventArgs* evt);
  // The state an item's panel is built with (hover, checked).
  virtual DWORD ItemState(int iItem) const;

  struct Visible {
    int index;
    SItemPanel* panel;
  };
  ILvAdapter* adapter_ = nullptr;
  ILvDataSetObserver* observer_ = nullptr;
  pugi::xml_document template_;
  std::vector<Visible> visible_;
  std::vector<std::vector<SItemPanel*>> bins_;
  int sel_ = -1;
  int hover_ = -1;
  SItemPanel* capturePanel_ = nullptr;
  bool wantTab_ = false;
  int hotTrack_ = 0;
  ISkinObj* dividerSkin_ = nullptr;
  int dividerSize_ = 0;
  bool inUpdate_ = false;
  unsigned resets_ = 0;  // times the rows lost their data (adapter changed, rows recycled)
  bool gone_ = false;    // destroyed (by a handler of its user, mid-call)
};

class SListView : public SItemViewBase {
  SOUI_CLASS_NAME_EX(SListView, SPanel, L"listview", Window)
 public:
  SListView();
  ~SListView() override;
  RECT GetItemRect(int iItem) const override;
  IListViewItemLocator* GetItemLocator() const { return locator_; }
  int GetScrollLineSize(BOOL bVertical) override;

 protected:
  void OnTemplateLoaded(pugi::xml_node tpl) override;
  void UpdateContentExtent() override;
  void GetVisibleRange(int* first, int* last) override;
  void PlacePanel(SItemPanel* panel, int iItem) override;
  int NavigateItem(int from, UINT vk) override;
  void OnPaint(IRenderTarget* rt) override;
  // The rows' left edge and width (a multi-column list scrolls them sideways).
  virtual int RowsLeft() const;
  virtual int RowsWidth() const;
  IListViewItemLocator* locator_ = nullptr;
};

class STileView : public SItemViewBase {
  SOUI_CLASS_NAME_EX(STileView, SPanel, L"tileview", Window)
 public:
  STileView();
  ~STileView() override;
  // "marginSize" besides the list attributes; the template gives
  // "itemWidth" and "itemHeight".
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  RECT GetItemRect(int iItem) const override;
  STileViewItemLocator* GetItemLocator() const { return locator_; }
  int GetScrollLineSize(BOOL bVertical) override;

 protected:
  void OnTemplateLoaded(pugi::xml_node tpl) override;
  void UpdateContentExtent() override;
  void GetVisibleRange(int* first, int* last) override;
  int NavigateItem(int from, UINT vk) override;
  STileViewItemLocator* locator_ = nullptr;
  int tileMargin_ = 0;
};

}  // namespace SOUI
