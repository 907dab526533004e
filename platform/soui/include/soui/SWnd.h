// SWindow: a window of the toolkit's own tree (no native window). It has a
// name, an id, text, state, a skin, layout attributes, a message map and events.
// Rectangles are in the host window's client coordinates.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "soui/IRender.h"
#include "soui/ISwndContainer.h"
#include "soui/SAttrParse.h"
#include "soui/SEventSet.h"
#include "soui/SLayout.h"
#include "soui/SMsgMap.h"
#include "soui/SObject.h"
#include "soui/SSkinObjBase.h"
#include "soui/SString.h"
#include "win32/windows.h"

namespace SOUI {

// State bits.
enum {
  WndState_Check = 0x04,
  WndState_Invisible = 0x08,
  WndState_Disabled = 0x10,
};

// Positions for InsertChild and GetWindow.
#define ICWND_FIRST ((SOUI::SWindow*)-1)
#define ICWND_LAST ((SOUI::SWindow*)0)
// WM_SHOWWINDOW status when an ancestor or the host was shown or hidden.
enum { ParentShow = 1 };
enum { GSW_FIRSTCHILD = 0, GSW_LASTCHILD, GSW_PREVSIBLING, GSW_NEXTSIBLING, GSW_PARENT, GSW_OWNER };

class SWindow : public SObject {
  SOUI_CLASS_NAME_EX(SWindow, SObject, L"window", Window)
 public:
  SWindow();
  ~SWindow() override;

  SWND GetSwnd() const { return swnd_; }
  static SWindow* GetWindowFromSwnd(SWND swnd);

  // ---- identity and content
  LPCWSTR GetName() const { return name_.c_str(); }
  void SetName(LPCWSTR name) { name_ = name ? name : L""; }
  int GetID() const { return id_; }
  void SetID(int id) { id_ = id; }
  virtual SStringW GetWindowText() const { return SStringW(text_.c_str()); }
  virtual void SetWindowText(LPCWSTR text);
  SStringW GetToolTipText() const { return SStringW(tip_.c_str()); }
  void SetToolTipText(LPCWSTR tip) { tip_ = tip ? tip : L""; }
  ULONG_PTR GetUserData() const { return userData_; }
  ULONG_PTR SetUserData(ULONG_PTR data) {
    ULONG_PTR old = userData_;
    userData_ = data;
    return old;
  }

  // ---- state
  DWORD GetState() const { return state_; }
  DWORD ModifyState(DWORD add, DWORD remove, BOOL update = FALSE);
  // The skin state index for this state: 3 disabled, 2 pushed, 1 hover, 0 normal.
  int GetSkinState() const;
  BOOL IsVisible(BOOL checkParent = FALSE) const;
  void SetVisible(BOOL visible, BOOL update = FALSE);
  BOOL IsDisabled(BOOL checkParent = FALSE) const;
  void EnableWindow(BOOL enable, BOOL update = FALSE);
  BOOL IsChecked() const { return (state_ & WndState_Check) != 0; }
  void SetCheck(BOOL check);
  BOOL IsFocusable() const { return focusable_; }
  BOOL IsMsgTransparent() const { return msgTransparent_; }
  // "trackMouseEvent": hover and leave follow the whole rectangle, children included.
  BOOL IsTrackMouseEvent() const { return trackMouseEvent_; }

  // ---- tree
  SWindow* GetParent() const { return parent_; }
  SWindow* GetRoot();
  SWindow* GetWindow(int code) const;
  size_t GetChildrenCount() const { return children_.size(); }
  SWindow* GetChild(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  // The window takes a reference to child; after: a sibling, ICWND_FIRST or ICWND_LAST.
  void InsertChild(SWindow* child, SWindow* after = ICWND_LAST);
  // Detaches child without destroying it (the caller gets the tree's reference).
  BOOL RemoveChild(SWindow* child);
  // WM_DESTROY to the child's subtree, then detaches and releases it.
  BOOL DestroyChild(SWindow* child);
  void DestroyAllChildren();
  // Destroys this window through its parent.
  BOOL DestroyWindow();

  // Depth: -1 the whole subtree, 1 direct children only.
  SWindow* FindChildByName(LPCWSTR name, int depth = -1);
  SWindow* FindChildByID(int id, int depth = -1);
  template <class T>
  T* FindChildByName2(LPCWSTR name, int depth = -1) {
    SWindow* wnd = FindChildByName(name, depth);
    return wnd && wnd->IsClass(T::GetClassName()) ? static_cast<T*>(wnd) : nullptr;
  }
  template <class T>
  T* FindChildByID2(int id, int depth = -1) {
    SWindow* wnd = FindChildByID(id, depth);
    return wnd && wnd->IsClass(T::GetClassName()) ? static_cast<T*>(wnd) : nullptr;
  }

  // Creates the element's child elements as windows; "include" elements pull
  // in the children of another layout ("src"). Returns FALSE if any failed.
  virtual BOOL CreateChildren(pugi::xml_node node);
  // The children of the "include" element of the layout src ("type:name"; the
  // type is LAYOUT without a colon). FALSE when it does not load, a child
  // fails, or the layout is already being built further up (it includes
  // itself): that one is not built again, and a line goes to the debug log.
  BOOL CreateChildrenFromLayout(LPCWSTR src);
  // The same from XML text given at run time; the children are laid out.
  BOOL CreateChildrenFromXml(LPCWSTR xml);
  BOOL InitFromXml(pugi::xml_node node) override;

  // ---- attributes
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  // S_OK at run time: lay out again and redraw.
  HRESULT AfterAttribute(LPCWSTR name, LPCWSTR value, BOOL loading, HRESULT hr) override;

  // ---- messages
  virtual BOOL ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  LRESULT SSendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0, BOOL* handled = nullptr);
  BOOL IsMsgHandled() const { return msgHandled_; }
  void SetMsgHandled(BOOL handled) { msgHandled_ = handled; }

  // ---- events
  bool subscribeEvent(int eventId, const ISlotFunctor& slot) { return events_.subscribeEvent(eventId, slot); }
  bool unsubscribeEvent(int eventId, const ISlotFunctor& slot) { return events_.unsubscribeEvent(eventId, slot); }
  SEventSet& GetEventSet() { return events_; }
  // Subscribers first; an event they leave unhandled goes on to the host.
  virtual BOOL FireEvent(EventArgs& evt);
  BOOL FireCommand();

  // ---- geometry
  RECT GetWindowRect() const { return rcWindow_; }
  void GetWindowRect(RECT* rc) const { *rc = rcWindow_; }
  // The window rectangle without the "margin" border.
  virtual RECT GetClientRect() const;
  void GetClientRect(RECT* rc) const { *rc = GetClientRect(); }
  // Where children are laid out: the client rectangle inside "padding".
  virtual RECT GetChildrenLayoutRect() const;
  // Places the window; a moved window keeps its place until its layout
  // attributes change. Its children are laid out again.
  void Move(const RECT& rc);
  void Move(int x, int y, int cx = -1, int cy = -1);
  virtual SIZE GetDesiredSize(int widthHint, int heightHint);
  SLayoutParam& GetLayoutParam() { return layout_; }
  SLayoutOwner& GetLayoutOwner() { return layoutOwner_; }
  // Marks the parent's children for layout before the next paint.
  void RequestRelayout();
  // Lays out this window's children (recursively) now.
  void UpdateChildrenPosition();
  // Lays out whatever was requested in this subtree.
  void UpdateLayout();
  // Sets the rectangle from the layout (no float flag).
  void OnRelayout(const RECT& rc);
  BOOL IsFloat() const { return float_; }
  // The deepest visible, enabled, not message-transparent window at pt.
  SWindow* SwndFromPoint(POINT pt, BOOL includeMsgTransparent = FALSE);

  // ---- drawing
  void Invalidate();
  void InvalidateRect(const RECT& rc);
  // Paints this window and its children into rt, limited to clip.
  void PaintTree(IRenderTarget* rt, const RECT& clip);
  ISkinObj* GetBkgndSkin() const { return bgSkin_; }
  COLORREF GetBkgndColor() const { return colorBkgnd_; }
  COLORREF GetTextColor(int skinState) const;
  IFont* GetFont() const { return font_; }
  UINT GetTextAlign() const;

  // ---- focus, capture, timers, container
  void SetFocus();
  void KillFocus();
  BOOL IsFocused() const;
  SWND SetCapture();
  BOOL ReleaseCapture();
  BOOL SetTimer(UINT id, UINT elapseMs);
  void KillTimer(UINT id);
  ISwndContainer* GetContainer() const { return container_; }
  // Sets the container of this subtree.
  void SetContainer(ISwndContainer* container);
  int GetScale() const { return container_ ? container_->GetScale() : 100; }
  LPCWSTR GetCursorName() const { return cursor_.c_str(); }
  // "alpha" (0-255): the opacity asked of windows that draw other surfaces in.
  BYTE GetAlpha() const { return alpha_; }

 protected:
  // Default handling of the messages every window understands.
  virtual int OnCreate(LPVOID);
  virtual void OnDestroy();
  virtual void OnPaint(IRenderTarget* rt);
  virtual BOOL OnEraseBkgnd(IRenderTarget* rt);
  virtual void OnNcPaint(IRenderTarget* rt);
  virtual void OnShowWindow(BOOL show, UINT status);
  virtual void OnLButtonDown(UINT flags, POINT pt);
  virtual void OnLButtonUp(UINT flags, POINT pt);
  virtual void OnMouseMove(UINT flags, POINT pt) {}
  virtual void OnMouseHover(WPARAM flags, POINT pt);
  virtual void OnMouseLeave();
  virtual BOOL OnSetCursor(POINT pt);
  virtual void OnSetFocus(SWND old) { Invalidate(); }
  virtual void OnKillFocus(SWND next) { Invalidate(); }
  virtual void OnSize(UINT type, SIZE size) {}
  // The window joined or left a host (either may be null). The old one can
  // still be called here (a host going calls this from its destructor), so
  // whatever the window holds of it is given back now.
  virtual void OnContainerChanged(ISwndContainer* oldContainer, ISwndContainer* newContainer) {}
  // A click completed inside the window: fire the command event.
  virtual void OnClick() { FireCommand(); }
  // Draws the text in the rectangle with the window's font, colour and alignment.
  void DrawText(IRenderTarget* rt, LPCWSTR text, int len, RECT rc, UINT format);
  void ApplyStyle(LPCWSTR className);
  void ApplyDefaultAttributes();

  std::wstring name_;
  int id_ = 0;
  std::wstring text_;
  std::wstring tip_;
  ULONG_PTR userData_ = 0;
  DWORD state_ = 0;
  BOOL focusable_ = FALSE;
  BOOL msgTransparent_ = FALSE;
  BOOL trackMouseEvent_ = FALSE;
  BOOL msgHandled_ = FALSE;

  RECT rcWindow_{0, 0, 0, 0};
  RECT margin_{0, 0, 0, 0};
  RECT padding_{0, 0, 0, 0};
  SLayoutParam layout_;
  SLayoutOwner layoutOwner_;
  bool float_ = false;
  bool layoutDirty_ = false;

  ISkinObj* bgSkin_ = nullptr;  // not owned: the skin pool keeps skins
  ISkinObj* ncSkin_ = nullptr;
  COLORREF colorBkgnd_ = CR_INVALID;
  COLORREF colorText_[4] = {RGBA(0, 0, 0, 255), CR_INVALID, CR_INVALID, CR_INVALID};
  IFont* font_ = nullptr;
  int align_ = DT_LEFT;
  int valign_ = DT_TOP;
  bool dotted_ = false;
  bool multiLines_ = false;
  std::wstring cursor_ = L"arrow";
  BYTE alpha_ = 255;

  SEventSet events_;

 private:
  friend class SwndContainerImpl;
  SWindow* FindChildIf(bool (*match)(SWindow*, const void*), const void* key, int depth);
  void LayoutAnchorChildren();
  void LayoutBoxChildren(bool vertical);
  RECT AnchorRect(SWindow* child, const RECT& area, const RECT& prev);
  SIZE MeasureChildren(int widthHint, int heightHint);
  SIZE MeasureText(int widthHint);
  // Size of a child along both axes for a given room (fixed, fill or wrap).
  SIZE ChildSize(SWindow* child, int roomW, int roomH);

  SWND swnd_;
  SWindow* parent_ = nullptr;
  std::vector<SWindow*> children_;
  ISwndContainer* container_ = nullptr;
};

}  // namespace SOUI
