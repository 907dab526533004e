// The window toolkit as the program starts and releases it: the picture
// decoder layer for the animated skins, the render and image-decoder
// components, the application object with the program's own classes (the web
// engine loaded among them), the toolkit's system resources when their module
// is there, and the UI package with its named ids.
#pragma once

#include "app/SComMgr.h"
#include "soui/SApp.h"
#include "soui/SResProviderPE.h"

class ProgramToolkit {
 public:
  ProgramToolkit() = default;
  ~ProgramToolkit() { Release(); }
  ProgramToolkit(const ProgramToolkit&) = delete;
  ProgramToolkit& operator=(const ProgramToolkit&) = delete;

  // False when no render factory could be made: nothing else is made then.
  bool Start(HINSTANCE instance);
  // Releases what Start made, in order: the application, the UI package's
  // provider, the web engine, the render then the decoder factory, the
  // component manager, the picture decoder layer. Safe to call again.
  void Release();

  SOUI::SApplication* App() const { return app_; }
  bool IsWebEngineLoaded() const { return webEngine_; }
  // Whether the toolkit's system resources were found and loaded.
  bool HasSystemResources() const { return systemResources_; }

 private:
  void LoadSystemResources();

  ULONG_PTR gdiplusToken_ = 0;
  SOUI::SComMgr* components_ = nullptr;
  SOUI::IRenderFactory* render_ = nullptr;
  SOUI::IImgDecoderFactory* decoder_ = nullptr;
  SOUI::SApplication* app_ = nullptr;
  SOUI::SResProviderPE* resources_ = nullptr;
  bool webEngine_ = false;
  bool systemResources_ = false;
};
