// Popup menus. A template ("SMENU:name") gives the look and may hold items;
// code appends items by id and text. TrackPopupMenu runs the menu in its own
// modal loop: the chosen id reaches the owner as WM_COMMAND (id, 0), or is
// returned with TPM_RETURNCMD; cancelling sends nothing.
//   SMenu:   <menu itemSkin=".." colorBkgnd="#333333" colorText=".." colorTextSel="#dd2421"
//                 itemHeight="30" iconMargin="4" textMargin="8" maxWidth="95" font="size:14"
//                 iconSkin=".." sepHeight="5" minWidth="0">
//              <item id="1" icon="0" disable="0" check="0">text</item><sep/>
//            </menu>
//   SMenuEx: <menuRoot ...same look...><menuItem id="1" icon="0">text</menuItem><sep/></menuRoot>
#pragma once

#include <memory>
#include <vector>

#include "soui/controls/SPopupWnd.h"

#ifndef MF_STRING
#define MF_STRING 0x00000000
#define MF_BYCOMMAND 0x00000000
#define MF_ENABLED 0x00000000
#define MF_UNCHECKED 0x00000000
#define MF_GRAYED 0x00000001
#define MF_DISABLED 0x00000002
#define MF_CHECKED 0x00000008
#define MF_POPUP 0x00000010
#define MF_BYPOSITION 0x00000400
#define MF_SEPARATOR 0x00000800
#endif
#ifndef TPM_LEFTALIGN
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_TOPALIGN 0x0000
#define TPM_VCENTERALIGN 0x0010
#define TPM_BOTTOMALIGN 0x0020
#define TPM_RETURNCMD 0x0100
#endif

namespace SOUI {

// One entry of a menu.
struct SMenuItemInfo {
  UINT id = 0;
  std::wstring text;
  int icon = -1;  // frame of the icon skin, -1 none
  bool separator = false;
  bool disabled = false;
  bool checked = false;
};

// The look of a menu, from its template's attributes.
struct SMenuAttr {
  ISkinObj* itemSkin = nullptr;  // states: normal, selected
  ISkinObj* iconSkin = nullptr;
  ISkinObj* sepSkin = nullptr;
  ISkinObj* checkSkin = nullptr;
  COLORREF colorBkgnd = 0xFFFFFFFF;
  COLORREF colorText = 0xFF333333;
  COLORREF colorTextSel = 0xFFFFFFFF;
  COLORREF colorItemSel = 0xFFEF8F2F;
  COLORREF colorTextDisable = 0xFFAAAAAA;
  COLORREF colorBorder = 0xFFCCCCCC;
  int itemHeight = 26;
  int sepHeight = 5;
  int iconMargin = 4;
  int textMargin = 8;
  int maxWidth = 0;  // 0: as wide as the widest item
  int minWidth = 0;
  std::wstring font;
  void Load(pugi::xml_node node);
};

// The items, the look and the modal tracking both menu kinds share.
class SMenuBase {
 public:
  virtual ~SMenuBase();
  // "SMENU:name" or a name with the type apart; the root element must be of
  // this menu's kind. Items in the template are added.
  BOOL LoadMenu(LPCWSTR resName, LPCWSTR type = nullptr);
  BOOL LoadMenuFromXml(pugi::xml_node root);
  // Shows the menu at (x, y) (screen coordinates) owned by hWnd; see above.
  UINT TrackPopupMenu(UINT uFlags, int x, int y, HWND hWnd, const RECT* prcRect = nullptr, int nScale = 100);
  // Ends a running TrackPopupMenu with a choice (0: cancel).
  void EndMenu(UINT id);
  int GetMenuItemCount() const { return static_cast<int>(items_.size()); }
  const SMenuItemInfo* GetItemInfo(int pos) const;
  // Position of the item with that command id, -1 when absent.
  int FindCommand(UINT id) const;
  BOOL EnableMenuItem(UINT uIDEnableItem, UINT uEnable);
  const SMenuAttr& GetAttr() const { return attr_; }
  // The popup while the menu runs (tests drive it through this).
  SPopupWnd* GetMenuWnd() const { return wnd_.get(); }
  SWindow* GetMenuList() const { return list_; }

 protected:
  virtual LPCWSTR RootName() const = 0;
  virtual LPCWSTR ItemName() const = 0;
  BOOL InsertItem(int pos, const SMenuItemInfo& info);
  static SMenuItemInfo MakeItem(UINT uFlags, UINT id, LPCWSTR text, int icon);
  // pos from (uPosition, uFlags): by command or by position (-1: the end).
  int ResolvePos(UINT uPosition, UINT uFlags) const;
  SIZE MeasureMenu(int scale);

  std::vector<SMenuItemInfo> items_;
  SMenuAttr attr_;
  std::unique_ptr<SPopupWnd> wnd_;
  SWindow* list_ = nullptr;
  bool tracking_ = false;
  bool ended_ = false;
  UINT chosen_ = 0;
};

class SMenu : public SMenuBase {
 public:
  BOOL AppendMenu(UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem, int iIcon = -1);
  BOOL InsertMenu(UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem, int iIcon = -1);

 protected:
  LPCWSTR RootName() const override { return L"menu"; }
  LPCWSTR ItemName() const override { return L"item"; }
};

class SMenuEx;

// An item of the extended menu; attributes "icon", "text", "enable", "check".
class SMenuExItem : public SObject {
 public:
  SMenuExItem(SMenuEx* menu, UINT id) : menu_(menu), id_(id) {}
  HRESULT SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) override;
  UINT GetID() const { return id_; }

 private:
  SMenuEx* menu_;
  UINT id_;
};

class SMenuEx : public SMenuBase {
 public:
  ~SMenuEx() override;
  // Adds an item (uFlag MF_BYPOSITION: uPos is a position, -1 the end; else
  // before the item with command uPos). Returns the item, owned by the menu.
  SMenuExItem* InsertMenu(UINT uPos, UINT uFlag, int nIDNewItem, LPCWSTR strText, int iIcon = -1);
  BOOL AppendMenu(UINT uFlags, int nIDNewItem, LPCWSTR strText, int iIcon = -1);
  // The item with that command id (byCommand) or at that position.
  SMenuExItem* GetMenuItem(int nID, BOOL byCommand = TRUE);
  // Used by the items' attributes.
  SMenuItemInfo* ItemInfoById(UINT id);

 protected:
  LPCWSTR RootName() const override { return L"menuRoot"; }
  LPCWSTR ItemName() const override { return L"menuItem"; }
  std::vector<SMenuExItem*> itemObjects_;
};

}  // namespace SOUI
