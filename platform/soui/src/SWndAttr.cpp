/*
 * Applies attributes to windows and builds window trees from XML. SetAttribute maps each
 * lower-cased attribute name to a field or state change and tags it as Other, Layout or Redraw;
 * AfterAttribute then requests relayout and repaint for changes made after loading. InitFromXml
 * applies object defaults along the class chain, then the style named by "class", then the
 * element's own attributes, so each later source overrides the earlier ones. It then sends
 * WM_CREATE and builds the children. CreateChildren makes one window per child element through the
 * application's factory, while "include" elements pull in other layout resources; a per-thread set
 * of layouts in progress stops a layout from including itself.
 */
#include <algorithm>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "WideText.h"
#include "soui/SApp.h"
#include "soui/SAttrParse.h"
#include "soui/SWnd.h"

namespace SOUI {
namespace {

// May return null; each helper below then falls back to plain parsing without the UI definition.
SApplication* App() { return SApplication::getSingletonPtr(); }

std::wstring ResolveString(LPCWSTR value) {
  return App() ? App()->GetUiDef().GetString(value) : std::wstring(value ? value : L"");
}

bool ResolveColor(LPCWSTR value, COLORREF& cr) {
  return App() ? App()->GetUiDef().GetColor(value, cr) : ParseColor(value, cr);
}

enum class AttrKind { Other, Layout, Redraw };

// The layouts being built on this thread, by lower-case "type:name" (resources
// match in any case), so that a layout that holds itself (directly, or through
// other layouts and parts) stops at the second visit instead of recursing.
std::set<std::wstring>& LayoutsBeingBuilt() {
  // thread_local, so layouts built on different threads do not see each other's keys.
  thread_local std::set<std::wstring> building;
  return building;
}

}  // namespace

HRESULT SWindow::SetAttribute(LPCWSTR name, LPCWSTR value, BOOL loading) {
  // Attribute names match in any case.
  const std::wstring key = ToLower(name);
  const wchar_t* v = value ? value : L"";
  HRESULT hr = S_OK;
  // AfterAttribute treats Layout and Redraw the same. Only Other differs: it turns S_OK into
  // S_FALSE so nothing is requested.
  AttrKind kind = AttrKind::Redraw;

  if (key == L"name") {
    name_ = v;
    kind = AttrKind::Other;
  } else if (key == L"id") {
    id_ = ParseInt(v);
    kind = AttrKind::Other;
  } else if (key == L"text") {
    text_ = ResolveString(v);
    kind = AttrKind::Layout;
  } else if (key == L"tip") {
    tip_ = ResolveString(v);
    kind = AttrKind::Other;
  } else if (key == L"data") {
    userData_ = static_cast<ULONG_PTR>(ParseInt(v));
    kind = AttrKind::Other;
  } else if (key == L"show" || key == L"visible") {
    const bool show = ParseBool(v);
    // While loading, only the state bit is set, with no message, relayout or repaint; afterwards
    // the change goes through SetVisible.
    if (loading)
      ModifyState(show ? 0 : WndState_Invisible, show ? WndState_Invisible : 0);
    else
      SetVisible(show);
    kind = AttrKind::Layout;
  } else if (key == L"enable") {
    if (loading)
      ModifyState(ParseBool(v) ? 0 : WndState_Disabled, ParseBool(v) ? WndState_Disabled : 0);
    else
      EnableWindow(ParseBool(v));
  } else if (key == L"focusable") {
    focusable_ = ParseBool(v);
    kind = AttrKind::Other;
  } else if (key == L"trackmouseevent") {
    trackMouseEvent_ = ParseBool(v);
    kind = AttrKind::Other;
  } else if (key == L"msgtransparent") {
    msgTransparent_ = ParseBool(v);
    kind = AttrKind::Other;
  } else if (key == L"pos") {
    if (!layout_.ParsePos(v)) hr = E_FAIL;
    // Setting pos puts the window back under its parent's layout even if Move had made it float,
    // and does so even when parsing fails.
    float_ = false;
    kind = AttrKind::Layout;
  } else if (key == L"size") {
    std::wstring s = v;
    size_t comma = s.find(L',');
    // A value without a comma fails and leaves width and height unchanged; "100,50" splits into
    // "100" and "50".
    if (comma == std::wstring::npos) {
      hr = E_FAIL;
    } else {
      layout_.width = SLayoutParam::ParseSizeItem(s.substr(0, comma).c_str());
      layout_.height = SLayoutParam::ParseSizeItem(s.substr(comma + 1).c_str());
    }
    kind = AttrKind::Layout;
  } else if (key == L"width") {
    layout_.width = SLayoutParam::ParseSizeItem(v);
    kind = AttrKind::Layout;
  } else if (key == L"height") {
    layout_.height = SLayoutParam::ParseSizeItem(v);
    kind = AttrKind::Layout;
  } else if (key == L"offset") {
    float f[2] = {0, 0};
    // The two numbers are fractions of the window's own size, applied as a shift in AnchorRect.
    if (std::swscanf(v, L"%f,%f", &f[0], &f[1]) != 2) hr = E_FAIL;
    layout_.offsetX = f[0];
    layout_.offsetY = f[1];
    kind = AttrKind::Layout;
  } else if (key == L"layout") {
    // Any value other than vbox or hbox selects anchor layout.
    layoutOwner_.type = EqualNoCase(v, L"vbox") ? Layout_VBox : EqualNoCase(v, L"hbox") ? Layout_HBox : Layout_Anchor;
    kind = AttrKind::Layout;
  } else if (key == L"weight") {
    layout_.weight = static_cast<float>(std::wcstod(v, nullptr));
    kind = AttrKind::Layout;
  } else if (key == L"layout_gravity") {
    layout_.gravity = ParseGravity(v);
    kind = AttrKind::Layout;
  } else if (key == L"gravity") {
    layoutOwner_.gravity = ParseGravity(v);
    kind = AttrKind::Layout;
  } else if (key == L"interval") {
    layoutOwner_.interval = ParseInt(v);
    kind = AttrKind::Layout;
  } else if (key == L"padding") {
    padding_ = ParseRectEdges(v);
    kind = AttrKind::Layout;
  } else if (key == L"margin") {
    margin_ = ParseRectEdges(v);
    kind = AttrKind::Layout;
  } else if (key == L"extend") {
    layout_.extend = ParseRectEdges(v);
    kind = AttrKind::Layout;
  } else if (key == L"extend_left") {
    layout_.extend.left = ParseInt(v);
    kind = AttrKind::Layout;
  } else if (key == L"extend_top") {
    layout_.extend.top = ParseInt(v);
    kind = AttrKind::Layout;
  } else if (key == L"extend_right") {
    layout_.extend.right = ParseInt(v);
    kind = AttrKind::Layout;
  } else if (key == L"extend_bottom") {
    layout_.extend.bottom = ParseInt(v);
    kind = AttrKind::Layout;
  } else if (key == L"skin" || key == L"ncskin") {
    ISkinObj* skin = App() ? App()->GetSkin(v, GetScale()) : nullptr;
    // An empty value stores null, which removes the skin.
    if (!skin && *v)
      hr = E_FAIL;  // an unknown skin leaves the current one
    else
      (key == L"skin" ? bgSkin_ : ncSkin_) = skin;
  } else if (key == L"colorbkgnd") {
    if (!ResolveColor(v, colorBkgnd_)) hr = E_FAIL;
  } else if (key == L"colortext" || key == L"colortexthover" || key == L"colortextpush" || key == L"colortextdisable") {
    // Slots 0 to 3 hold the normal, hover, push and disabled text colors.
    const int index = key == L"colortext" ? 0 : key == L"colortexthover" ? 1 : key == L"colortextpush" ? 2 : 3;
    if (!ResolveColor(v, colorText_[index])) hr = E_FAIL;
  } else if (key == L"font") {
    IFont* font = App() ? App()->CreateFontFromText(v, GetScale()) : nullptr;
    // font_ owns one reference, so the old font is released before the new one is stored.
    if (font_) font_->Release();
    font_ = font;
    kind = AttrKind::Layout;
  } else if (key == L"align") {
    align_ = EqualNoCase(v, L"center") ? DT_CENTER : EqualNoCase(v, L"right") ? DT_RIGHT : DT_LEFT;
  } else if (key == L"valign") {
    valign_ = EqualNoCase(v, L"middle") || EqualNoCase(v, L"center") ? DT_VCENTER
              : EqualNoCase(v, L"bottom")                            ? DT_BOTTOM
                                                                     : DT_TOP;
  } else if (key == L"dotted") {
    dotted_ = ParseBool(v);
  } else if (key == L"multilines") {
    multiLines_ = ParseBool(v);
    kind = AttrKind::Layout;
  } else if (key == L"alpha") {
    // Clamped to a byte, so "300" gives 255 and "-5" gives 0.
    alpha_ = static_cast<BYTE>(std::clamp(ParseInt(v), 0, 255));
  } else if (key == L"cursor") {
    cursor_ = v;
    kind = AttrKind::Other;
  } else if (key == L"class") {
    // The style's attributes are applied as during loading, so none triggers its own relayout; the
    // class attribute itself then triggers one when not loading.
    ApplyStyle(v);
    kind = AttrKind::Layout;
  } else {
    // Unknown names go to the base class and skip AfterAttribute.
    return SObject::SetAttribute(name, value, loading);
  }
  // Attributes that change neither place nor look need nothing further.
  if (hr == S_OK && kind == AttrKind::Other) hr = S_FALSE;
  return AfterAttribute(name, value, loading, hr);
}

HRESULT SWindow::AfterAttribute(LPCWSTR name, LPCWSTR value, BOOL loading, HRESULT hr) {
  // Nothing is requested during loading, or when the result is S_FALSE or a failure.
  if (!loading && hr == S_OK) {
    RequestRelayout();
    Invalidate();
  }
  return hr;
}

void SWindow::ApplyStyle(LPCWSTR className) {
  if (!App()) return;
  pugi::xml_node style = App()->GetUiDef().GetStyle(className);
  for (pugi::xml_attribute a : style.attributes()) {
    // The style's name attribute is its lookup key, not a window attribute.
    if (std::string(a.name()) == "name") continue;
    SetAttribute(Utf8ToWide(a.name()).c_str(), Utf8ToWide(a.value()).c_str(), TRUE);
  }
}

void SWindow::ApplyDefaultAttributes() {
  SApplication* app = App();
  if (!app) return;
  // Base classes first, so that a class's own defaults win.
  std::vector<std::wstring> chain;
  // The walk stops when there is no base, when a class names itself as its base, or after 16
  // entries, which bounds a longer cycle of base names.
  for (std::wstring cls = GetObjectClass(); !cls.empty() && chain.size() < 16;) {
    chain.push_back(cls);
    LPCWSTR base = app->GetFactoryMgr().GetBaseClassName(cls.c_str(), Window);
    if (!base || EqualNoCase(base, cls.c_str())) break;
    cls = base;
  }
  // Applied from the most basic class to the window's own, so a derived class's defaults overwrite
  // its bases'.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (pugi::xml_attribute a : app->GetUiDef().GetObjDefAttr(it->c_str()).attributes())
      SetAttribute(Utf8ToWide(a.name()).c_str(), Utf8ToWide(a.value()).c_str(), TRUE);
}

BOOL SWindow::InitFromXml(pugi::xml_node node) {
  ApplyDefaultAttributes();
  if (node) {
    // The style first, so that the element's own attributes win.
    if (pugi::xml_attribute cls = node.attribute("class")) ApplyStyle(Utf8ToWide(cls.value()).c_str());
    for (pugi::xml_attribute a : node.attributes()) {
      // Already applied as a style above.
      if (std::string(a.name()) == "class") continue;
      SetAttribute(Utf8ToWide(a.name()).c_str(), Utf8ToWide(a.value()).c_str(), TRUE);
    }
  }
  // A name without an explicit id takes its id from the named-id table.
  if (!node.attribute("id") && !name_.empty() && App()) {
    if (int id = App()->Name2ID(name_.c_str())) id_ = id;
  }
  // A nonzero WM_CREATE result stops before any child is built; the caller then destroys the
  // window.
  if (SSendMessage(WM_CREATE) != 0) return FALSE;
  CreateChildren(node);
  OnInitFinished(node);
  return TRUE;
}

BOOL SWindow::CreateChildren(pugi::xml_node node) {
  BOOL ok = TRUE;
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::wstring cls = Utf8ToWide(child.name());
    if (EqualNoCase(cls.c_str(), L"include")) {
      // The include is built first, so one failure still lets the remaining siblings be made while
      // the result becomes FALSE.
      ok = CreateChildrenFromLayout(Utf8ToWide(child.attribute("src").value()).c_str()) && ok;
      continue;
    }
    SWindow* wnd = App() ? App()->CreateWindowByName(cls.c_str()) : nullptr;
    if (!wnd) {
      ok = FALSE;
      continue;
    }
    // Inserted before InitFromXml, so the child has its parent and container while its attributes
    // and own children are set up.
    InsertChild(wnd);
    if (!wnd->InitFromXml(child)) {
      DestroyChild(wnd);
      ok = FALSE;
    }
    // Drops the reference held since creation; the parent's reference from InsertChild keeps the
    // window unless DestroyChild just removed it.
    wnd->Release();
  }
  return ok;
}

BOOL SWindow::CreateChildrenFromLayout(LPCWSTR src) {
  std::wstring type, name;
  SplitResName(src, L"LAYOUT", type, name);
  // Lower-cased, so "Layout:Main" and "layout:main" count as the same layout.
  const std::wstring key = ToLower(type.c_str()) + L":" + ToLower(name.c_str());
  std::set<std::wstring>& building = LayoutsBeingBuilt();
  if (building.count(key)) {
    OutputDebugStringW((L"layout " + type + L":" + name + L" includes itself: not built inside itself\n").c_str());
    return FALSE;
  }
  pugi::xml_document doc;
  if (!App() || !App()->LoadXmlDocument(doc, name.c_str(), type.c_str())) return FALSE;
  // The key is added only after a successful load, so a missing resource leaves nothing in the
  // set.
  building.insert(key);
  // Done removes the key on every way out of CreateChildren, so the same layout included twice
  // side by side, not nested, builds both times.
  struct Done {
    std::set<std::wstring>& set;
    const std::wstring& key;
    ~Done() { set.erase(key); }
  } done{building, key};
  // The layout's root element must be named include, or nothing is built.
  return CreateChildren(doc.child("include"));
}

BOOL SWindow::CreateChildrenFromXml(LPCWSTR xml) {
  pugi::xml_document doc;
  // Wrapping makes text with several top-level elements parse as one document.
  const std::string text = "<include>" + WideToUtf8(xml ? xml : L"") + "</include>";
  if (!doc.load_string(text.c_str())) return FALSE;
  pugi::xml_node root = doc.child("include");
  // Text that is one include element without a source is a wrapper: its
  // children are made. Otherwise every element is made where it stands, an
  // include pulling in its layout there.
  std::vector<pugi::xml_node> elements;
  for (pugi::xml_node n : root.children())
    if (n.type() == pugi::node_element) elements.push_back(n);
  if (elements.size() == 1 && EqualNoCase(Utf8ToWide(elements[0].name()).c_str(), L"include") &&
      !elements[0].attribute("src"))
    root = elements[0];
  BOOL ok = CreateChildren(root);
  // Positions the new children now rather than waiting for a deferred relayout.
  UpdateChildrenPosition();
  Invalidate();
  return ok;
}

}  // namespace SOUI
