#include "app/ProgramToolkit.h"

#include "app/ControlRegistration.h"
#include "app/NamedIds.h"
#include "app/SingleInstance.h"
#include "wke/WkeLoader.h"
#include "gdiplus/gdiplus.h"
#include "win32/modules.h"

bool ProgramToolkit::Start(HINSTANCE instance) {
  // The loading animation's skin decodes its frames while the UI package is
  // read, and the decoder layer refuses to work before it is started.
  Gdiplus::GdiplusStartupInput gdiplus;
  if (Gdiplus::GdiplusStartup(&gdiplusToken_, &gdiplus, nullptr) != Gdiplus::Ok) gdiplusToken_ = 0;

  components_ = new SOUI::SComMgr();
  if (!SOUI::CreateComponents(*components_, &render_, &decoder_)) return false;

  app_ = new SOUI::SApplication(render_, instance, MAIN_WND_CLASS);
  app::RegisterOwnClasses(app_->GetFactoryMgr(), [this] { webEngine_ = LoadWebEngine(); });

  LoadSystemResources();

  resources_ = new SOUI::SResProviderPE();
  resources_->Init(instance, 0);
  app_->InitXmlNamedID(app::kNamedIds, app::kNamedIdCount, TRUE);
  app_->AddResProvider(resources_, L"uidef:xml_init");
  return true;
}

void ProgramToolkit::LoadSystemResources() {
  // Not shipped with the program: without it the toolkit runs on its
  // built-in defaults, and nobody is told.
  HMODULE module = LoadLibraryW(L"soui-sys-resource.dll");
  if (!module) return;
  auto* provider = new SOUI::SResProviderPE();
  if (provider->Init(module, 0)) systemResources_ = app_->LoadSystemNamedResource(provider) != FALSE;
  // The provider keeps its own hold on the module.
  FreeLibrary(module);
  provider->Release();
}

void ProgramToolkit::Release() {
  delete app_;
  app_ = nullptr;
  if (resources_) resources_->Release();
  resources_ = nullptr;
  if (webEngine_) ShutdownWebEngine();
  webEngine_ = false;
  if (render_) render_->Release();
  render_ = nullptr;
  if (decoder_) decoder_->Release();
  decoder_ = nullptr;
  delete components_;
  components_ = nullptr;
  if (gdiplusToken_) Gdiplus::GdiplusShutdown(gdiplusToken_);
  gdiplusToken_ = 0;
  systemResources_ = false;
}
