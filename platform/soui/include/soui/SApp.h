// The toolkit's application object: factories, resources, the UI definition,
// skins, named ids, the render factory and the message loop.
#pragma once

#include <vector>

#include <pugixml.hpp>

#include "soui/IRender.h"
#include "soui/SNamedID.h"
#include "soui/SObjectFactory.h"
#include "soui/SResProviderMgr.h"
#include "soui/SSkinPool.h"
#include "soui/SUiDef.h"

namespace SOUI {

class SWindow;

// Registers the toolkit's own window and skin classes.
class SObjectDefaultRegister {
 public:
  virtual ~SObjectDefaultRegister() = default;
  virtual void RegisterWindows(SObjectFactoryMgr& factories) const;
  virtual void RegisterSkins(SObjectFactoryMgr& factories) const;
};

class SApplication {
 public:
  SApplication(IRenderFactory* renderFactory, HINSTANCE instance, LPCWSTR hostClassName = L"SOUIHOST",
               const SObjectDefaultRegister& reg = SObjectDefaultRegister(), BOOL enableIme = FALSE);
  virtual ~SApplication();
  SApplication(const SApplication&) = delete;
  SApplication& operator=(const SApplication&) = delete;

  // The one application object (null before it exists).
  static SApplication* getSingletonPtr();
  static SApplication& getSingleton() { return *getSingletonPtr(); }

  // Factory registration never replaces a name unless asked.
  bool RegisterFactory(const IObjectFactory& factory, bool replace = false) {
    return factories_.RegisterFactory(factory, replace);
  }
  template <class T>
  bool RegisterWindowClass(bool replace = false) {
    return factories_.TplRegisterFactory<T>(replace);
  }
  template <class T>
  bool RegisterSkinClass(bool replace = false) {
    return factories_.TplRegisterFactory<T>(replace);
  }
  SObjectFactoryMgr& GetFactoryMgr() { return factories_; }
  SObject* CreateObject(LPCWSTR className, int type) const { return factories_.CreateObject(className, type); }
  // A new window / skin of that XML class (one reference), or null.
  SWindow* CreateWindowByName(LPCWSTR className) const;
  ISkinObj* CreateSkinByName(LPCWSTR className) const;

  // Adds a resource provider; with a definition name ("uidef:xml_init") the
  // definition is loaded and its skins join the pool.
  BOOL AddResProvider(IResProvider* provider, LPCWSTR uidef = L"uidef:xml_init");
  void RemoveResProvider(IResProvider* provider) { res_.RemoveResProvider(provider); }
  // The toolkit's own resources (its "uidef:xml_init" when it has one).
  BOOL LoadSystemNamedResource(IResProvider* provider);
  SResProviderMgr& GetResProviderMgr() { return res_; }
  BOOL LoadXmlDocument(pugi::xml_document& doc, LPCWSTR name, LPCWSTR type) const {
    return res_.LoadXmlDocument(doc, name, type);
  }
  // A picture resource ("type:name", type png when missing); one reference or null.
  IBitmap* LoadImage(LPCWSTR resName) const;
  // A window icon from resource "ICON:name" (an ICO picks its frame nearest
  // size x size); the caller destroys it with DestroyIcon. Null when missing.
  HICON LoadIcon(LPCWSTR name, int size) const;

  void InitXmlNamedID(const SNamedID* table, int count, BOOL sorted) { namedIds_.Init(table, count, sorted); }
  int Name2ID(LPCWSTR name) const { return namedIds_.Name2ID(name); }
  const SNamedIDTable& GetNamedIDs() const { return namedIds_; }

  IRenderFactory* GetRenderFactory() const { return renderFactory_; }
  SUiDef& GetUiDef() { return uiDef_; }
  SSkinPool& GetSkinPool() { return skins_; }
  ISkinObj* GetSkin(LPCWSTR name, int scale = 100) { return skins_.GetSkin(name, scale); }
  // A font for a layout's font text ("face:..,size:..,bold:1,italic:1,underline:1,adding:n"),
  // based on the definition's default font. One reference.
  IFont* CreateFontFromText(LPCWSTR text, int scale = 100);

  // Runs the message loop until the quit message; returns its exit code.
  int Run(HWND mainWnd);

  HINSTANCE GetInstance() const { return instance_; }
  LPCWSTR GetHostClassName() const { return hostClassName_.c_str(); }

 private:
  IRenderFactory* renderFactory_;
  HINSTANCE instance_;
  std::wstring hostClassName_;
  SObjectFactoryMgr factories_;
  SResProviderMgr res_;
  SUiDef uiDef_;
  SSkinPool skins_;
  SNamedIDTable namedIds_;
};

}  // namespace SOUI
