// The picture item's constructor and the picture store's operations.
#include <filesystem>
#include <fstream>

#include "foundation/ProgramPaths.h"
#include "foundation/StringConvert.h"
#include "soui/IBitmap.h"
#include "soui/SString.h"
#include "EngineTestSupport.h"
#include "engine/ThumbnailStore.h"

using SOUI::SStringW;

namespace {

// One row of the constructor table: the path given and what the item should hold for it.
struct ExtensionCase {
  const wchar_t* path;
  bool supported;
  const wchar_t* fileName;
  const wchar_t* extension;
  int isPng;
};

class PictureItemTest : public EngineTest {};
class ThumbnailStoreTest : public EngineTest {
 protected:
  // Both the source and the work folder sit under the test folder. The work folder is not created
  // here.
  PictureItem Item(const char* name) {
    return PictureItem(W(Dir() + name), W(Dir() + "work/"));
  }
};

}  // namespace

// jpg, jpeg, png and bmp are accepted in any case and stored lower-case. The extension is taken
// after the last dot, so photo.big.png counts as png. Any other extension, or none, is refused and
// leaves the extension empty.
TEST_F(PictureItemTest, ConstructorNamesTheFilesAndAcceptsFourExtensions) {
  const ExtensionCase cases[] = {
      {L"/p/PHOTO.JPG", true, L"PHOTO.JPG", L"jpg", 0},
      {L"/p/a.Png", true, L"a.Png", L"png", 1},
      {L"/p/x.jpeg", true, L"x.jpeg", L"jpeg", 0},
      {L"/p/old.bmp", true, L"old.bmp", L"bmp", 0},
      {L"/p/photo.big.png", true, L"photo.big.png", L"png", 1},
      {L"/p/noext", false, L"noext", L"", 0},
      {L"/p/anim.gif", false, L"anim.gif", L"", 0},
      {L"/p/a.jpe", false, L"a.jpe", L"", 0},
      {L"/p/scan.tif", false, L"scan.tif", L"", 0},
  };
  for (const ExtensionCase& c : cases) {
    SCOPED_TRACE(SStringW2Utf8(c.path));
    PictureItem item(c.path, L"/t/");
    EXPECT_EQ(item.supported, c.supported);
    EXPECT_EQ(item.fileName, c.fileName);
    EXPECT_EQ(item.extension, c.extension);
    EXPECT_EQ(item.isPng, c.isPng);
    EXPECT_FALSE(item.infoLoaded);
    if (c.supported) {
      EXPECT_EQ(item.sourcePath, c.path);
      // A new item's output keeps the source's name and extension.
      EXPECT_EQ(item.outputPath, item.fileName);
      EXPECT_EQ(item.outputExtension, item.extension);
    } else {
      // A refused item holds nothing but its name.
      EXPECT_TRUE(item.sourcePath.IsEmpty());
      EXPECT_TRUE(item.previewPath.IsEmpty());
      EXPECT_TRUE(item.tempPath.IsEmpty());
    }
  }
}

// Each item draws two numbers from one counter, first for the preview and then for the work file,
// so a second item continues at n + 2. The start is read back from the first preview name, because
// earlier items have already advanced the counter.
TEST_F(PictureItemTest, PreviewAndWorkFilesGetConsecutiveNumbers) {
  PictureItem first(L"/p/a.jpg", L"/t/");
  PictureItem second(L"/p/b.PNG", L"/t/");
  const SStringW preview = GetPreviewDir();
  ASSERT_EQ(first.previewPath.Left(preview.GetLength()), preview);
  int n = std::stoi(std::wstring(first.previewPath.Mid(preview.GetLength()).c_str()));
  SStringW expect;
  expect.Format(L"%s%d.jpg", preview.c_str(), n);
  EXPECT_EQ(first.previewPath, expect);
  expect.Format(L"/t/%d.jpg", n + 1);
  EXPECT_EQ(first.tempPath, expect);
  expect.Format(L"%s%d.png", preview.c_str(), n + 2);
  EXPECT_EQ(second.previewPath, expect);
  expect.Format(L"/t/%d.png", n + 3);
  EXPECT_EQ(second.tempPath, expect);
}

// Copies share one reference-counted bitmap. With item, copy and assigned each holding a
// reference, AddRef returns 4; once the inner two are gone it returns 2.
TEST_F(PictureItemTest, CopiesShareThePreviewBitmap) {
  PictureItem item(L"/p/a.jpg", L"/t/");
  SOUI::IBitmap* bitmap = SOUI::CreateBitmapObject();
  item.previewBitmap.Attach(bitmap);
  {
    PictureItem copy(item);
    PictureItem assigned;
    assigned = copy;
    EXPECT_EQ(static_cast<SOUI::IBitmap*>(assigned.previewBitmap), bitmap);
    // Each AddRef is undone at once, so the counts stay exact.
    EXPECT_EQ(bitmap->AddRef(), 4);
    bitmap->Release();
  }
  EXPECT_EQ(bitmap->AddRef(), 2);
  bitmap->Release();
}

TEST_F(ThumbnailStoreTest, LookupsAndBounds) {
  ThumbnailStore store;
  EXPECT_EQ(store.GetCount(), 0);
  // An empty store returns an empty item rather than failing.
  EXPECT_TRUE(store.GetAt(0).sourcePath.IsEmpty());
  store.Add(Item("a.jpg"));
  store.Add(Item("b.png"));
  PictureItem duplicate = Item("a.jpg");
  duplicate.width = 77;
  // A second entry with the same source path is added rather than merged, so the count becomes 3.
  store.Add(duplicate);
  ASSERT_EQ(store.GetCount(), 3);

  // -1 and 3 fall on each side of the valid range. Reads and SetAt return an empty item, and
  // nothing is stored or removed.
  for (int bad : {-1, 3}) {
    EXPECT_TRUE(store.GetAt(bad).sourcePath.IsEmpty());
    PictureItem changed = Item("c.jpg");
    EXPECT_TRUE(store.SetAt(bad, changed).sourcePath.IsEmpty());
    store.RemoveAt(bad);
  }
  EXPECT_EQ(store.GetCount(), 3);
  EXPECT_EQ(store.IndexOf(W(Dir() + "c.jpg")), -1);

  // Every lookup finds the first of two equal paths; the comparison is exact.
  EXPECT_EQ(store.IndexOf(W(Dir() + "a.jpg")), 0);
  // width 0 shows that the first a.jpg was found, not the duplicate whose width is 77.
  EXPECT_EQ(store.FindBySource(W(Dir() + "a.jpg")).width, 0u);
  // Only the letter case differs, and there is no match, because source paths are compared
  // exactly.
  EXPECT_EQ(store.IndexOf(W(Dir() + "A.jpg")), -1);
  EXPECT_TRUE(store.FindBySource(W(Dir() + "A.jpg")).sourcePath.IsEmpty());

  PictureItem b = store.GetAt(1);
  b.width = 640;
  // SetAt and SetBySource return the stored item, so the new values read back from it.
  EXPECT_EQ(store.SetAt(1, b).width, 640u);
  b.height = 480;
  EXPECT_EQ(store.SetBySource(b.sourcePath, b).height, 480u);
  EXPECT_TRUE(store.SetBySource(W(Dir() + "none.jpg"), b).sourcePath.IsEmpty());
  EXPECT_EQ(store.GetAt(1).height, 480u);
  EXPECT_EQ(store.GetCount(), 3);
}

// Removing an item deletes its own work and preview files, leaves other items' files alone, and
// shifts later items down by one.
TEST_F(ThumbnailStoreTest, RemovalDeletesTheItemsFilesOnly) {
  ThumbnailStore store;
  std::filesystem::create_directories(Dir() + "work");
  PictureItem a = Item("a.jpg");
  PictureItem b = Item("b.jpg");
  PictureItem c = Item("c.jpg");
  for (const PictureItem* item : {&a, &b}) {
    std::ofstream(U8(item->tempPath)) << "t";
    std::ofstream(U8(item->previewPath)) << "p";
  }
  store.Add(a);
  store.Add(b);
  store.Add(c);  // its files never existed: it is erased all the same

  store.RemoveAt(0);
  EXPECT_FALSE(PathFileExistsW(a.tempPath));
  EXPECT_FALSE(PathFileExistsW(a.previewPath));
  EXPECT_TRUE(PathFileExistsW(b.previewPath));
  EXPECT_EQ(store.IndexOf(b.sourcePath), 0);

  store.RemoveBySource(c.sourcePath);
  // An unknown path is ignored.
  store.RemoveBySource(W(Dir() + "none.jpg"));
  ASSERT_EQ(store.GetCount(), 1);
  store.RemoveBySource(b.sourcePath);
  EXPECT_EQ(store.GetCount(), 0);
  EXPECT_FALSE(PathFileExistsW(b.tempPath));
  EXPECT_FALSE(PathFileExistsW(b.previewPath));
}

// Clear deletes every file in the preview and data temp folders, including files no item made, but
// keeps subfolders.
TEST_F(ThumbnailStoreTest, ClearEmptiesTheWorkFoldersEvenOfStrangers) {
  ThumbnailStore store;
  store.Add(Item("a.jpg"));
  const SStringW stranger = GetPreviewDir() + L"stranger.png";
  const SStringW work = GetDataTempDir() + L"9.jpg";
  const SStringW kept = GetPreviewDir() + L"sub";
  std::ofstream(U8(stranger)) << "x";
  std::ofstream(U8(work)) << "x";
  std::filesystem::create_directories(U8(kept));
  store.Clear();
  EXPECT_EQ(store.GetCount(), 0);
  EXPECT_FALSE(PathFileExistsW(stranger));
  EXPECT_FALSE(PathFileExistsW(work));
  EXPECT_TRUE(PathFileExistsW(kept));
}
