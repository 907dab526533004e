/*
 * Sets up the single application object. It registers the native class that every host window
 * shares, which sends their messages to SHostWnd::HostWndProc, and it fills the object factories
 * with the default windows and skins. Resource providers, the UI definition and the loaded skins
 * live here too: raw bytes are fetched from res_ by type and name, then decoded into bitmaps or
 * icons. Fonts are built from comma-separated key:value text on top of the UI definition's default
 * font, then scaled by a percentage. getSingletonPtr returns the most recently constructed
 * instance until that instance is destroyed.
 */
#include "soui/SApp.h"

#include <cwchar>

#include "DefaultWindows.h"
#include "ImageDecoder.h"
#include "soui/SAttrParse.h"
#include "soui/SSkinImgList.h"
#include "soui/SHostWnd.h"
#include "soui/SWnd.h"

namespace SOUI {
namespace {
// Each constructor sets this, so a later instance replaces an earlier one. Only the destructor of
// the instance stored here clears it.
SApplication* g_app = nullptr;
}

void SObjectDefaultRegister::RegisterWindows(SObjectFactoryMgr& factories) const { RegisterDefaultWindows(factories); }

// After these registrations, CreateSkinByName can build each of these three skin types from its
// class name.
void SObjectDefaultRegister::RegisterSkins(SObjectFactoryMgr& factories) const {
  factories.TplRegisterFactory<SSkinImgList>();
  factories.TplRegisterFactory<SSkinImgFrame>();
  factories.TplRegisterFactory<SSkinColorRect>();
}

SApplication::SApplication(IRenderFactory* renderFactory, HINSTANCE instance, LPCWSTR hostClassName,
                           const SObjectDefaultRegister& reg, BOOL)
    : renderFactory_(renderFactory), instance_(instance), hostClassName_(hostClassName ? hostClassName : L"SOUIHOST") {
  // This extra reference is given back in the destructor.
  if (renderFactory_) renderFactory_->AddRef();
  g_app = this;
  // The native class of every host window.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  // Without CS_DBLCLKS the system sends no WM_LBUTTONDBLCLK, and SCaption relies on that message
  // to maximize or restore the window.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &SHostWnd::HostWndProc;
  wc.hInstance = instance_;
  // The class name points into hostClassName_, which lives as long as the application; the
  // destructor unregisters the same name.
  wc.lpszClassName = hostClassName_.c_str();
  ::RegisterClassExW(&wc);
  reg.RegisterWindows(factories_);
  reg.RegisterSkins(factories_);
}

SApplication::~SApplication() {
  skins_.RemoveAll();
  res_.RemoveAll();
  if (renderFactory_) renderFactory_->Release();
  ::UnregisterClassW(hostClassName_.c_str(), instance_);
  if (g_app == this) g_app = nullptr;
}

SApplication* SApplication::getSingletonPtr() { return g_app; }

int SApplication::Run(HWND mainWnd) {
  MSG msg{};
  BOOL got;
  while ((got = ::GetMessageW(&msg, nullptr, 0, 0)) != 0) {
    // GetMessageW returns -1 on error, and the loop stops there instead of spinning.
    if (got == -1) break;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // After WM_QUIT, wParam holds the code given to PostQuitMessage; SHostWnd::OnDestroy posts 1 for
  // the main window, so Run then returns 1.
  return static_cast<int>(msg.wParam);
}

SWindow* SApplication::CreateWindowByName(LPCWSTR className) const {
  SObject* obj = factories_.CreateObject(className, Window);
  auto* wnd = dynamic_cast<SWindow*>(obj);
  // An object that is not a window is released rather than leaked, and the caller gets null.
  if (!wnd && obj) obj->Release();
  return wnd;
}

ISkinObj* SApplication::CreateSkinByName(LPCWSTR className) const {
  SObject* obj = factories_.CreateObject(className, Skin);
  auto* skin = dynamic_cast<ISkinObj*>(obj);
  if (!skin && obj) obj->Release();
  return skin;
}

// The provider stays added even when the UI definition then fails to load, so FALSE does not mean
// the provider was left out.
BOOL SApplication::AddResProvider(IResProvider* provider, LPCWSTR uidef) {
  if (!provider) return FALSE;
  res_.AddResProvider(provider);
  // A null or empty uidef only adds the provider; no skins are loaded.
  if (!uidef || !*uidef) return TRUE;
  if (!uiDef_.Load(res_, uidef)) return FALSE;
  skins_.LoadSkins(uiDef_.GetSkinDefs(), factories_);
  return TRUE;
}

BOOL SApplication::LoadSystemNamedResource(IResProvider* provider) {
  if (!provider) return FALSE;
  const bool hasDef = provider->HasResource(L"uidef", L"xml_init");
  return AddResProvider(provider, hasDef ? L"uidef:xml_init" : nullptr);
}

IBitmap* SApplication::LoadImage(LPCWSTR resName) const {
  std::wstring type, name;
  // png is passed as the default type for the name.
  SplitResName(resName, L"png", type, name);
  std::vector<unsigned char> bytes = res_.GetRawBytes(type.c_str(), name.c_str());
  return bytes.empty() ? nullptr : LoadBitmapFromMemory(bytes.data(), bytes.size());
}

HICON SApplication::LoadIcon(LPCWSTR name, int size) const {
  std::vector<unsigned char> bytes = res_.GetRawBytes(L"ICON", name);
  DecodedPicture picture;
  // A missing resource or a failed decode gives null; size selects which picture is taken from the
  // icon.
  if (bytes.empty() || !DecodeIconPicture(bytes.data(), bytes.size(), size, picture)) return nullptr;
  return ::Win32CreateIconFromPixels(picture.width, picture.height, picture.bgra.data());
}

IFont* SApplication::CreateFontFromText(LPCWSTR text, int scale) {
  FontDesc desc;
  desc.face = uiDef_.GetDefFont().face;
  desc.size = uiDef_.GetDefFont().size;
  std::wstring all = text ? text : L"";
  size_t pos = 0;
  // Each comma-separated item is checked for a key; items without a colon and unknown keys are
  // skipped. Order matters for "adding": "size:12,adding:2" gives 14, while "adding:2,size:12"
  // gives 12.
  while (pos <= all.size()) {
    size_t comma = all.find(L',', pos);
    std::wstring item = all.substr(pos, comma == std::wstring::npos ? std::wstring::npos : comma - pos);
    size_t colon = item.find(L':');
    if (colon != std::wstring::npos) {
      std::wstring key = Trim(item.substr(0, colon)), value = Trim(item.substr(colon + 1));
      if (EqualNoCase(key.c_str(), L"face")) desc.face = value;
      else if (EqualNoCase(key.c_str(), L"size")) desc.size = ParseInt(value.c_str());
      else if (EqualNoCase(key.c_str(), L"adding")) desc.size += ParseInt(value.c_str());
      else if (EqualNoCase(key.c_str(), L"bold")) desc.bold = ParseBool(value.c_str());
      else if (EqualNoCase(key.c_str(), L"italic")) desc.italic = ParseBool(value.c_str());
      else if (EqualNoCase(key.c_str(), L"underline")) desc.underline = ParseBool(value.c_str());
      else if (EqualNoCase(key.c_str(), L"strike")) desc.strike = ParseBool(value.c_str());
    }
    if (comma == std::wstring::npos) break;
    pos = comma + 1;
  }
  // scale is a percentage and integer division truncates: size 13 at scale 150 gives 1950/100 =
  // 19.
  desc.size = desc.size * scale / 100;
  IFont* font = nullptr;
  // font stays null when there is no render factory or when the factory does not set it.
  if (renderFactory_) renderFactory_->CreateFont(&font, desc);
  return font;
}

}  // namespace SOUI
