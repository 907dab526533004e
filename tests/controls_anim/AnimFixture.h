// A toolkit application with the animated skin and the GIF player
// registered, resources served from memory, a container whose timeline is
// stepped by hand, and the picture library started.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/soui_test_app.h"
#include "../support/test_pictures.h"
#include "controls/SGifPlayer.h"
#include "controls/SSkinGif.h"
#include "gdiplus/gdiplus.h"
#include "soui/SApp.h"
#include "soui/SwndContainerImpl.h"

// A host at a chosen scale (percent).
class ScaledContainer : public SOUI::SwndContainerImpl {
 public:
  int GetScale() const override { return scale; }
  int scale = 100;
};

class AnimFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput in;
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&token, &in, nullptr));
    SOUI::IRenderFactory* rf = nullptr;
    SOUI::CreateRenderFactory(&rf);
    app = new SOUI::SApplication(rf, nullptr);
    rf->Release();
    app->RegisterSkinClass<SOUI::SSkinGif>();
    app->RegisterWindowClass<SOUI::SGifPlayer>();
    res = new MemResProvider();
    app->AddResProvider(res, nullptr);
    root = SetPlainRoot(container, RECT{0, 0, 100, 100});
  }
  void TearDown() override {
    container.SetRoot(nullptr);
    res->Release();
    delete app;  // the skins go with the application, before the picture library stops
    Gdiplus::GdiplusShutdown(token);
  }

  // Adds skin definitions (elements of the given XML) to the pool.
  void DefineSkins(const char* xml) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml));
    app->GetSkinPool().LoadSkins(doc.first_child().first_child(), app->GetFactoryMgr());
  }
  SOUI::SSkinAni* PoolSkin(const wchar_t* name, int scale = 100) {
    return dynamic_cast<SOUI::SSkinAni*>(app->GetSkin(name, scale));
  }
  // Paints what the player invalidated, as the host does before the next step.
  void Repaint() {
    if (!container.HasDirty()) return;
    SOUI::SAutoRefPtr<SOUI::IRenderTarget> rt;
    app->GetRenderFactory()->CreateRenderTarget(&rt, 100, 100);
    container.RedrawRegion(rt, container.GetDirtyRect());
    container.ClearDirty();
  }

  ULONG_PTR token = 0;
  SOUI::SApplication* app = nullptr;
  MemResProvider* res = nullptr;
  SOUI::SWindow* root = nullptr;
  ScaledContainer container;
};

// 0xAARRGGBB of a premultiplied BGRA picture at (x, y).
inline uint32_t PixelOf(SOUI::IBitmap* bmp, int x, int y) {
  const auto* px = static_cast<const uint8_t*>(bmp->GetPixelBits()) + y * bmp->Stride() + x * 4;
  return uint32_t(px[3]) << 24 | uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
}

// Frames of one colour each (frame i: red i x 20, green 255 - i x 20, blue 100).
inline std::vector<GifFrameDesc> ColouredFrames(const std::vector<size_t>& delays, std::vector<std::string>& names) {
  std::vector<GifFrameDesc> descs;
  names.clear();
  names.reserve(delays.size());
  for (size_t i = 0; i < delays.size(); ++i) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "#%02X%02X64", unsigned(i * 20), unsigned(255 - i * 20));
    names.push_back(buf);
  }
  for (size_t i = 0; i < delays.size(); ++i) descs.push_back({names[i].c_str(), delays[i]});
  return descs;
}
inline uint32_t FrameColour(int i) { return 0xFF000064u | uint32_t(i * 20) << 16 | uint32_t(255 - i * 20) << 8; }
