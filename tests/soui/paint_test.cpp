/*
 * Renders the sample layout offscreen to a PNG and compares it region by region with a stored
 * reference picture, allowing larger differences where text is drawn. The render goes to a
 * temporary file named after the process id. If SOUI_KEEP_RENDER is set, the file is copied to
 * that path before it is removed.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "soui/IBitmap.h"
#include "soui_fixture.h"

using namespace SOUI;
namespace fs = std::filesystem;

TEST_F(SouiFixture, SampleLayoutRendersHeadlessLikeTheStoredPicture) {
  pugi::xml_document doc;
  ASSERT_TRUE(app->LoadXmlDocument(doc, L"XML_SAMPLE", L"layout"));
  ASSERT_TRUE(root->InitFromXml(doc.child("SOUI").child("root")));
  root->Move(RECT{0, 0, 200, 100});

  const fs::path out = fs::temp_directory_path() / ("soui_sample_" + std::to_string(::getpid()) + ".png");
  ASSERT_EQ(S_OK, RenderWindowToPng(container, out.c_str()));
  SAutoRefPtr<IBitmap> got, want;
  got.Attach(LoadBitmapFromFile(out.wstring().c_str()));
  want.Attach(LoadBitmapFromFile((fs::path(LUMIVEX_SOURCE_DIR) / "tests/soui/data/expected_sample.png").wstring().c_str()));
  if (const char* keep = std::getenv("SOUI_KEEP_RENDER")) fs::copy_file(out, keep, fs::copy_options::overwrite_existing);
  // The file is removed before the assertions, so a failed comparison does not leave it behind.
  fs::remove(out);
  ASSERT_TRUE(got);
  ASSERT_TRUE(want);
  ASSERT_EQ(want->Width(), got->Width());
  ASSERT_EQ(want->Height(), got->Height());

  // Regions without text must match closely; text regions only roughly, as
  // glyph shapes differ between font versions.
  struct {
    const char* what;
    RECT area;
    double tolerance;
  } regions[] = {
      {"caption bar and button", {0, 0, 200, 30}, 6.0},
      {"button skin", {6, 6, 46, 26}, 1.0},
      {"left panel frame", {4, 32, 66, 36}, 1.0},
      {"left panel text", {6, 36, 64, 94}, 12.0},
      {"right panel", {70, 32, 196, 96}, 1.0},
  };
  // RegionDiff is the mean absolute difference per byte over the area, so each tolerance is on a
  // 0..255 scale.
  for (const auto& r : regions) EXPECT_LE(RegionDiff(got, want, r.area), r.tolerance) << r.what;
}
