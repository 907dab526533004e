// The image window "imgex": its attribute table, the skin drawn at the
// skin's aspect, and pictures downloaded from a local HTTP server: shown,
// cropped to a circle, left unchanged by failed, refused, oversized and
// cancelled downloads, pictures of too many pixels refused, larger ones kept
// at the control's size, and a control destroyed while its download runs or
// its server stalls.
#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "../support/test_pictures.h"
#include "PictureServer.h"
#include "TricklingHeaderServer.h"
#include "../support/soui_test_app.h"
#include "../support/test_window_class.h"
#include "controls/GdiplusHelper.h"
#include "controls/LoadFile.h"
#include "controls/SImageWndEx.h"
#include "soui/SApp.h"
#include "soui/SwndContainerImpl.h"
#include "win32/messages.h"

using namespace SOUI;

namespace {

std::array<long, 4> Sides(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A host window that counts the control's notices.
struct Host {
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_ASYNC_IMAGE) ++notices;
    return DefWindowProcW(h, m, w, l);
  }
  Host() {
    static const bool registered = RegisterTestWindowClass(L"LumivexImgexHost", Proc);
    EXPECT_TRUE(registered);
    hwnd = CreateWindowExW(0, L"LumivexImgexHost", L"host", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }
  ~Host() {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  HWND hwnd = nullptr;
  static int notices;
};
int Host::notices = 0;

// Waits on a thread of its own for Done(); when `bound` passes first, it
// calls `rescue` (which lets a stalled server go, so the test can end) and
// remembers that it had to.
class Watchdog {
 public:
  Watchdog(std::chrono::seconds bound, std::function<void()> rescue)
      : thread_([this, bound, rescue = std::move(rescue)] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (changed_.wait_for(lock, bound, [this] { return done_; })) return;
          expired_ = true;
          lock.unlock();
          rescue();
        }) {}
  ~Watchdog() {
    Done();
    thread_.join();
  }
  void Done() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
  }
  bool Expired() {
    std::lock_guard<std::mutex> lock(mutex_);
    return expired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false, expired_ = false;
  std::thread thread_;
};

class HostedContainer : public SwndContainerImpl {
 public:
  HWND GetHostHwnd() override { return host; }
  HWND host = nullptr;
};

class ImageWnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartGdiplus());
    app = testApp.emplace().Get();
    app->RegisterWindowClass<SImageWndEx>();
    testApp->Mem()->Add(L"PNG", L"wide", MakePng(100, 50, 0, 200, 0, 255));
    testApp->Mem()->Add(L"PNG", L"tall", MakePng(50, 100, 0, 200, 0, 255));
    pugi::xml_document skins;
    ASSERT_TRUE(skins.load_string(
        "<skin><imglist name=\"skin.wide\" src=\"png:wide\"/><imglist name=\"skin.tall\" src=\"png:tall\"/></skin>"));
    app->GetSkinPool().LoadSkins(skins.first_child().first_child(), app->GetFactoryMgr());
    container.host = host.hwnd;
    root = SetPlainRoot(container, RECT{0, 0, 100, 100});
    Host::notices = 0;
  }
  void TearDown() override {
    container.SetRoot(nullptr);
    testApp.reset();
    StopGdiplus();
  }
  // A control of 40 x 40 at (10, 10) with the given attributes.
  SImageWndEx* Add(const char* attrs = "") {
    pugi::xml_document doc;
    const std::string xml = std::string("<r><imgex pos=\"10,10\" size=\"40,40\" ") + attrs + "/></r>";
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    root->CreateChildren(doc.first_child());
    container.UpdateLayout();
    return static_cast<SImageWndEx*>(root->GetWindow(GSW_LASTCHILD));
  }
  // Serves the host's queue until n notices have come.
  static bool WaitForNotices(int n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Host::notices < n && std::chrono::steady_clock::now() < deadline) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Host::notices >= n;
  }
  static SAutoRefPtr<IBitmap> Picture(SImageWndEx* w) {
    CASyncBitmap& b = *w->GetAsyncBitmap();
    b.Lock();
    SAutoRefPtr<IBitmap> p = b.GetBitmap();
    b.Unlock();
    return p;
  }
  static uint32_t PixelOf(IBitmap* bmp, int x, int y) {
    uint32_t px;
    std::memcpy(&px, static_cast<const uint8_t*>(bmp->GetPixelBits()) + y * bmp->Stride() + x * 4, 4);
    return px;
  }
  // The control painted into a 100 x 100 picture.
  SAutoRefPtr<IRenderTarget> Paint() {
    SAutoRefPtr<IRenderTarget> rt;
    app->GetRenderFactory()->CreateRenderTarget(&rt, 100, 100);
    container.RedrawRegion(rt, RECT{0, 0, 100, 100});
    return rt;
  }
  static uint32_t At(IRenderTarget* rt, int x, int y) { return PixelOf(rt->GetCurrentBitmap(), x, y); }

  std::optional<TestSouiApp> testApp;
  SApplication* app = nullptr;
  Host host;
  HostedContainer container;
  SWindow* root = nullptr;
  PictureServer server;
};

TEST_F(ImageWnd, AttributeTable) {
  constexpr HRESULT kWindowsResult = E_NOTIMPL;
  struct Row {
    const wchar_t* name;
    const wchar_t* value;
    HRESULT result;
    std::function<bool(SImageWndEx*)> holds;
  };
  const std::vector<Row> rows = {
      {L"keepSkinRatio", L"1", S_OK, [](SImageWndEx* w) { return w->GetKeepSkinRatio(); }},
      {L"KEEPSKINRATIO", L"FALSE", S_OK, [](SImageWndEx* w) { return !w->GetKeepSkinRatio(); }},
      {L"keepSkinRatio", L"yes", S_OK, [](SImageWndEx* w) { return w->GetKeepSkinRatio(); }},
      {L"keepSkinRatio", L"0", S_OK, [](SImageWndEx* w) { return !w->GetKeepSkinRatio(); }},
      {L"filter", L"medium", S_OK, [](SImageWndEx* w) { return w->GetFilterLevel() == 2; }},
      {L"filter", L"High", E_FAIL, [](SImageWndEx* w) { return w->GetFilterLevel() == 2; }},
      {L"Filter", L"high", S_OK, [](SImageWndEx* w) { return w->GetFilterLevel() == 3; }},
      {L"filter", L"none", S_OK, [](SImageWndEx* w) { return w->GetFilterLevel() == 0; }},
      {L"shape", L"circlr", E_FAIL, [](SImageWndEx* w) { return w->GetShape() == ImageShape::None; }},
      {L"shape", L"circle", S_OK, [](SImageWndEx* w) { return w->GetShape() == ImageShape::Circle; }},
      {L"shape", L"rect", E_FAIL, [](SImageWndEx* w) { return w->GetShape() == ImageShape::Circle; }},
      {L"shape", L"none", S_OK, [](SImageWndEx* w) { return w->GetShape() == ImageShape::None; }},
      {L"skin", L"skin.wide", S_OK, [](SImageWndEx* w) { return w->GetSkin() != nullptr; }},
      {L"iconIndex", L"0x2", S_FALSE, [](SImageWndEx* w) { return w->GetIcon() == 2; }},
      {L"tile", L"3", S_OK, [](SImageWndEx* w) { return w->GetTileMode() == 3; }},
      {L"keepAspect", L"false", S_OK, [](SImageWndEx* w) { return !w->GetKeepAspect(); }},
      {L"keepAspect", L"1", S_OK, [](SImageWndEx* w) { return w->GetKeepAspect(); }},
      // Any other attribute is the window's, with the window's result.
      {L"name", L"img_head", kWindowsResult, [](SImageWndEx* w) { return std::wstring(w->GetName()) == L"img_head"; }},
      {L"colorBkgnd", L"#FF0000", kWindowsResult, [](SImageWndEx*) { return true; }},
  };
  SImageWndEx* w = Add();
  EXPECT_EQ(0, w->GetFilterLevel());
  EXPECT_TRUE(w->IsClass(L"imgex") && w->IsClass(L"img") && w->IsClass(L"window"));
  for (const Row& r : rows) {
    HRESULT expected = r.result;
    if (expected == kWindowsResult) {
      SWindow* plain = new SWindow();
      expected = plain->SetAttribute(r.name, r.value, FALSE);
      plain->Release();
    }
    EXPECT_EQ(expected, w->SetAttribute(r.name, r.value, FALSE)) << r.name << "=" << r.value;
    EXPECT_TRUE(r.holds(w)) << r.name << "=" << r.value;
  }
}

TEST_F(ImageWnd, KeepSkinRatioFitsALargerSkinCentred) {
  EXPECT_EQ((std::array<long, 4>{0, 10, 40, 30}), Sides(SImageWndEx::SkinRatioRect(RECT{0, 0, 40, 40}, SIZE{100, 50})));
  EXPECT_EQ((std::array<long, 4>{10, 0, 30, 40}), Sides(SImageWndEx::SkinRatioRect(RECT{0, 0, 40, 40}, SIZE{50, 100})));
  EXPECT_EQ((std::array<long, 4>{15, 25, 55, 45}), Sides(SImageWndEx::SkinRatioRect(RECT{15, 15, 55, 55}, SIZE{100, 50})));
  EXPECT_EQ((std::array<long, 4>{20, 20, 20, 20}), Sides(SImageWndEx::SkinRatioRect(RECT{0, 0, 40, 40}, SIZE{30, 30})));
  // Drawn: the wide skin fills rows 10..29 of the control only.
  Add("skin=\"skin.wide\" keepSkinRatio=\"1\"");
  SAutoRefPtr<IRenderTarget> rt = Paint();
  EXPECT_EQ(0u, At(rt, 30, 10 + 9) >> 24);
  EXPECT_EQ(0xFF00C800u, At(rt, 30, 10 + 10));
  EXPECT_EQ(0xFF00C800u, At(rt, 10, 10 + 29));
  EXPECT_EQ(0u, At(rt, 30, 10 + 30) >> 24);
}

TEST_F(ImageWnd, ADownloadedPictureIsShownAndTheHostIsTold) {
  SImageWndEx* w = Add();
  w->SetImageUrl(server.Url("/red.png"));
  ASSERT_TRUE(WaitForNotices(1));
  SAutoRefPtr<IBitmap> p = Picture(w);
  ASSERT_TRUE(p);
  EXPECT_EQ(6u, p->Width());
  EXPECT_TRUE(w->GetAsyncBitmap()->CheckState(CASyncBitmap::kDelivered));
  SAutoRefPtr<IRenderTarget> rt = Paint();
  EXPECT_EQ(0xFFFF0000u, At(rt, 30, 30));  // stretched over the control
  EXPECT_EQ(0xFFFF0000u, At(rt, 10, 49));
  // A redirect is followed.
  w->SetImageUrl(server.Url("/moved"));
  ASSERT_TRUE(WaitForNotices(2));
  EXPECT_EQ(8u, Picture(w)->Width());
}

TEST_F(ImageWnd, TileMode3NeverDrawsThePicture) {
  SImageWndEx* w = Add("tile=\"3\"");
  w->SetImageUrl(server.Url("/red.png"));
  ASSERT_TRUE(WaitForNotices(1));
  ASSERT_TRUE(Picture(w));
  EXPECT_EQ(0u, At(Paint(), 30, 30) >> 24);
}

TEST_F(ImageWnd, CircleShapeStoresThePictureCroppedToItsEllipse) {
  SImageWndEx* w = Add("shape=\"circle\"");
  w->SetImageUrl(server.Url("/blue.png"));
  ASSERT_TRUE(WaitForNotices(1));
  SAutoRefPtr<IBitmap> p = Picture(w);
  ASSERT_TRUE(p);
  EXPECT_EQ(0u, PixelOf(p, 0, 0) >> 24);
  EXPECT_EQ(0u, PixelOf(p, 7, 7) >> 24);
  EXPECT_EQ(0xFF0000FFu, PixelOf(p, 4, 4));
}

TEST_F(ImageWnd, FailedRefusedAndOversizedDownloadsLeaveThePictureUnchanged) {
  SImageWndEx* w = Add();
  w->SetImageUrl(server.Url("/red.png"));
  ASSERT_TRUE(WaitForNotices(1));
  IBitmap* first = Picture(w);
  ASSERT_TRUE(first);
  int notices = 1;
  for (const char* path : {"/missing", "/error", "/huge", "/nothing-here"}) {
    w->SetImageUrl(server.Url(path));
    ASSERT_TRUE(WaitForNotices(++notices)) << path;
    EXPECT_EQ(first, static_cast<IBitmap*>(Picture(w))) << path;
  }
  w->SetImageUrl(SStringW(L"http://127.0.0.1:1/red.png"));  // nothing listens there
  ASSERT_TRUE(WaitForNotices(++notices));
  EXPECT_EQ(first, static_cast<IBitmap*>(Picture(w)));
  w->SetImageUrl(SStringW(L"file:///etc/passwd"));
  ASSERT_TRUE(WaitForNotices(++notices));
  EXPECT_EQ(first, static_cast<IBitmap*>(Picture(w)));
  // A whole answer that is no picture leaves no picture.
  w->SetImageUrl(server.Url("/text"));
  ASSERT_TRUE(WaitForNotices(++notices));
  EXPECT_FALSE(Picture(w));
}

TEST_F(ImageWnd, AnEmptyAddressRemovesThePictureAtOnceAndStillNotifies) {
  SImageWndEx* w = Add();
  w->SetImageUrl(server.Url("/red.png"));
  ASSERT_TRUE(WaitForNotices(1));
  ASSERT_TRUE(Picture(w));
  w->SetImageUrl(SStringW());
  EXPECT_FALSE(Picture(w));
  EXPECT_TRUE(WaitForNotices(2));
}

TEST_F(ImageWnd, RequestsRunInOrderUnderConsecutiveNames) {
  SImageWndEx* w = Add();
  w->SetImageUrl(server.Url("/slow"));
  w->SetImageUrl(server.Url("/red.png"));
  // The first runs, the second waits for it.
  const std::vector<std::wstring> names = w->GetTaskPool().GetTaskNames();
  ASSERT_EQ(2u, names.size());
  EXPECT_EQ(std::stoull(names[0]) + 1, std::stoull(names[1]));
  server.Release();
  ASSERT_TRUE(WaitForNotices(2));
  ASSERT_TRUE(Picture(w));
  EXPECT_EQ(6u, Picture(w)->Width()) << "the later request finished last";
}

TEST_F(ImageWnd, ACancelledDownloadLeavesThePictureUnchanged) {
  auto bitmap = std::make_shared<CASyncBitmap>();
  bitmap->SetRequest(ImageShape::None, RECT{0, 0, 40, 40});  // as the control asks before each download
  bitmap->LoadData(MakePng(3, 3, 255, 0, 0, 255).data(), MakePng(3, 3, 255, 0, 0, 255).size());
  bitmap->Lock();
  IBitmap* before = bitmap->GetBitmap();
  bitmap->Unlock();
  ASSERT_TRUE(before);
  auto task = std::make_shared<CLoadFile>(server.Url("/slow"), host.hwnd, bitmap);
  std::thread worker([task] { task->Execute(); });
  while (!server.SlowStarted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  task->Stop();
  worker.join();
  bitmap->Lock();
  EXPECT_EQ(before, static_cast<IBitmap*>(bitmap->GetBitmap()));
  bitmap->Unlock();
  EXPECT_TRUE(bitmap->CheckState(CASyncBitmap::kDelivered));
  EXPECT_TRUE(WaitForNotices(1));
}

TEST_F(ImageWnd, AControlDestroyedWhileItsDownloadRunsIsLeftAlone) {
  SImageWndEx* w = Add();
  std::shared_ptr<CASyncBitmap> bitmap = w->GetAsyncBitmap();
  w->SetImageUrl(server.Url("/slow"));
  while (!server.SlowStarted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Destroying stops the download and waits for its worker.
  root->DestroyChild(w);
  EXPECT_TRUE(bitmap->CheckState(CASyncBitmap::kDelivered));
  bitmap->Lock();
  EXPECT_FALSE(bitmap->GetBitmap());
  bitmap->Unlock();
  // Only the host hears of it.
  EXPECT_TRUE(WaitForNotices(1));
}

TEST_F(ImageWnd, DestroyingTheControlDoesNotWaitForAStalledServer) {
  TricklingHeaderServer trickling;
  struct Case {
    const char* name;
    SStringW url;
    std::function<bool()> arrived;
    std::function<void()> letGo;
  };
  const std::vector<Case> cases = {
      {"a server that never answers", server.Url("/silent"), [this] { return server.WaitForSilentRequest(); },
       [this] { server.Release(); }},
      {"headers trickling in", trickling.Url(), [&] { return trickling.WaitForRequest(); }, [&] { trickling.Stop(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SImageWndEx* w = Add();
    std::shared_ptr<CASyncBitmap> bitmap = w->GetAsyncBitmap();
    w->SetImageUrl(c.url);
    ASSERT_TRUE(c.arrived());
    {
      // Far above a frame or two: only a transfer that ignores the cancel gets near it.
      Watchdog dog(std::chrono::seconds(20), c.letGo);
      root->DestroyChild(w);
      dog.Done();
      EXPECT_FALSE(dog.Expired()) << "destroying the control waited for the server";
    }
    EXPECT_TRUE(bitmap->CheckState(CASyncBitmap::kDelivered));
  }
}

TEST_F(ImageWnd, PicturesOfTooManyPixelsAreRefusedLikeBytesThatAreNoPicture) {
  SImageWndEx* w = Add();
  int notices = 0;
  // 20 million pixels in a few kilobytes; then a header alone that states 100 million.
  for (const char* path : {"/vast.png", "/claims-vast.png"}) {
    w->SetImageUrl(server.Url("/red.png"));
    ASSERT_TRUE(WaitForNotices(++notices));
    ASSERT_TRUE(Picture(w));
    w->SetImageUrl(server.Url(path));
    ASSERT_TRUE(WaitForNotices(++notices)) << path;
    EXPECT_FALSE(Picture(w)) << path;
  }
}

TEST_F(ImageWnd, ALargerPictureIsKeptAtTheControlsSize) {
  for (const char* attrs : {"", "shape=\"circle\""}) {
    SCOPED_TRACE(attrs);
    SImageWndEx* w = Add(attrs);
    const int before = Host::notices;
    w->SetImageUrl(server.Url("/large.png"));
    ASSERT_TRUE(WaitForNotices(before + 1));
    SAutoRefPtr<IBitmap> p = Picture(w);
    ASSERT_TRUE(p);
    EXPECT_EQ(40u, p->Width());
    EXPECT_EQ(40u, p->Height());
    EXPECT_EQ(0xFF008000u, PixelOf(p, 20, 20));
    EXPECT_EQ(w->GetShape() == ImageShape::Circle ? 0u : 0xFFu, PixelOf(p, 0, 0) >> 24);
    EXPECT_EQ(0xFF008000u, At(Paint(), 30, 30));
    root->DestroyChild(w);
  }
}

TEST_F(ImageWnd, ThePictureIsKeptAtTheSizeTheControlHasAndRedoneWhenItChanges) {
  struct Step {
    RECT rc;  // where the control is moved; empty: its first layout (40 x 40)
    UINT width, height;
  };
  struct Case {
    const char* path;
    std::vector<Step> steps;
  } cases[] = {
      // 400 x 200: always the control's size, never the whole picture.
      {"/large.png", {{{}, 40, 40}, {{10, 10, 30, 40}, 20, 30}, {{5, 5, 95, 95}, 90, 90}}},
      // 6 x 4: its own size where it fits; made smaller and larger again from
      // the picture itself, not from the smaller copy.
      {"/red.png", {{{}, 6, 4}, {{10, 10, 13, 12}, 3, 2}, {{10, 10, 60, 60}, 6, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<r><imgex pos=\"10,10\" size=\"40,40\"/></r>"));
    root->CreateChildren(doc.first_child());
    auto* w = static_cast<SImageWndEx*>(root->GetWindow(GSW_LASTCHILD));
    // The address comes before the first layout and the picture arrives
    // while the control has no size: nothing is kept at a size it does not have.
    ASSERT_EQ(0, w->GetClientRect().right - w->GetClientRect().left);
    int notices = Host::notices;
    w->SetImageUrl(server.Url(c.path));
    ASSERT_TRUE(WaitForNotices(++notices));
    EXPECT_FALSE(Picture(w)) << "kept at " << (Picture(w) ? Picture(w)->Width() : 0) << " wide";
    for (const Step& s : c.steps) {
      if (s.rc.right == 0) container.UpdateLayout();
      else w->Move(s.rc);
      ASSERT_TRUE(WaitForNotices(++notices)) << "the copy is redone at " << s.width << " x " << s.height;
      SAutoRefPtr<IBitmap> p = Picture(w);
      ASSERT_TRUE(p);
      EXPECT_EQ(s.width, p->Width());
      EXPECT_EQ(s.height, p->Height());
    }
    root->DestroyChild(w);
  }
}

TEST_F(ImageWnd, TheCopyIsMadeForTheRectangleThePictureFindsAndOnlyRedoneWhenItDiffers) {
  const std::vector<uint8_t> large = MakePng(400, 200, 0, 128, 0, 255);
  auto size = [](CASyncBitmap& b) {
    b.Lock();
    SAutoRefPtr<IBitmap> p = b.GetBitmap();
    b.Unlock();
    return p ? std::array<long, 2>{p->Size().cx, p->Size().cy} : std::array<long, 2>{-1, -1};
  };
  CASyncBitmap b;
  b.SetRequest(ImageShape::None, RECT{0, 0, 0, 0});  // asked before the first layout
  EXPECT_FALSE(b.SetTarget(RECT{10, 10, 50, 40})) << "no picture yet: nothing to redo";
  b.LoadData(large.data(), large.size());
  EXPECT_EQ((std::array<long, 2>{40, 30}), size(b)) << "the size when the picture arrives";
  EXPECT_FALSE(b.SetTarget(RECT{0, 0, 40, 30})) << "moved, same size";
  ASSERT_TRUE(b.SetTarget(RECT{0, 0, 500, 500}));
  b.Refit();
  EXPECT_EQ((std::array<long, 2>{400, 200}), size(b));
  EXPECT_FALSE(b.SetTarget(RECT{0, 0, 600, 300})) << "still larger than the picture";
  ASSERT_TRUE(b.SetTarget(RECT{0, 0, 0, 0}));
  b.Refit();
  EXPECT_EQ((std::array<long, 2>{-1, -1}), size(b)) << "no copy at no size";
  // An empty address drops the picture with its bytes: nothing comes back.
  b.SetActive(false);
  b.SetActive(true);
  EXPECT_FALSE(b.SetTarget(RECT{0, 0, 40, 40}));
  b.Refit();
  EXPECT_EQ((std::array<long, 2>{-1, -1}), size(b));

  // Bytes whose header reads but whose pixels do not decode, kept while there
  // is no size: the first copy finds them bad and they are dropped.
  std::vector<uint8_t> bad = large;
  bad[bad.size() - 20] ^= 0xFF;  // in the pixel data: its checksum fails
  b.SetTarget(RECT{0, 0, 0, 0});
  b.LoadData(bad.data(), bad.size());
  ASSERT_TRUE(b.SetTarget(RECT{0, 0, 40, 40}));
  b.Refit();
  EXPECT_EQ((std::array<long, 2>{-1, -1}), size(b));
  EXPECT_FALSE(b.SetTarget(RECT{0, 0, 30, 30}));
}

}  // namespace
