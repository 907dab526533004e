// Small pictures through the event queue and the real converter.
#include <filesystem>

#include "foundation/ProgramPaths.h"
#include "soui/SString.h"
#include "EngineTestSupport.h"
#include "engine/ImgEvtManager.h"
#include "engine/ThumbnailStore.h"
#include "engine/WorkerMessages.h"

using SOUI::SStringW;

namespace {

// A fixture that runs the real event queue over its own store and recording host, so a test sees
// the messages of a whole load and conversion run.
class EnlargeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetQueue(&queue);
  }

  // Lists the pictures and reads their information, then runs one batch at
  // twice their size into "out" of the test folder.
  void ListAndEnlarge(const std::vector<SStringW>& paths) {
    // Each picture is both listed in the store, which the batch later walks, and queued for
    // loading, which reads its size.
    for (const SStringW& path : paths) {
      store.Add(PictureItem(path, GetDataTempDir()));
      queue.AppendEvent({EVT_LOAD_FILE, path});
    }
    // Only the first event is started here; the pump then waits until nothing runs and nothing is
    // left queued.
    queue.RunNextEvent();
    PumpUntil([&] { return !queue.busy && queue.GetCount() == 0; });
    // The load messages are dropped so the tests below see only what the conversion sends.
    Messages().clear();

    ConvertSettings settings;
    settings.outputFolder = W(Dir() + "out");
    // The real converter runs, so it needs the model files from the source tree.
    settings.modelFolder = W(LUMIVEX_SOURCE_DIR "/models");
    settings.scaleRatio = 2.0;
    settings.noiseLevel = 1;
    std::filesystem::create_directories(Dir() + "out");
    queue.SetSettings(settings);
    // The conversion goes to the front of the queue and is started at once; the pump waits only
    // until the queue is no longer busy.
    queue.InsertEventFront({EVT_CONVERT, L""});
    queue.RunNextEvent();
    PumpUntil([&] { return !queue.busy; });
  }

  ThumbnailStore store;
  RecordingHost host;
  CImgEvtManager queue{&store, &host};
};

}  // namespace

TEST_F(EnlargeTest, TwoPicturesAreEnlargedIntoTheProductSubfolder) {
  const SStringW a = MakePicture("first.png", 16, 12);
  const SStringW b = MakePicture("second.jpg", 12, 16);
  ListAndEnlarge({a, b});

  using M = std::pair<UINT, std::wstring>;
  std::vector<M> got;
  for (const RecordedMessage& m : Messages()) got.emplace_back(m.msg, m.text);
  // Each picture sends its result, then its progress, and one done message ends the batch.
  EXPECT_EQ(got, (std::vector<M>{{WM_ITEM_RESULT, a.c_str()}, {WM_BATCH_PROGRESS, L""},
                                 {WM_ITEM_RESULT, b.c_str()}, {WM_BATCH_PROGRESS, L""},
                                 {WM_EVENT_DONE, L""}}));
  ASSERT_EQ(Messages().size(), 5u);
  EXPECT_EQ(Messages()[0].lParam, 1);
  EXPECT_EQ(Messages()[2].lParam, 1);
  // The done message's wParam counts the pictures converted, two here.
  EXPECT_EQ(Messages()[4].wParam, 2u);
  EXPECT_EQ(Messages()[4].lParam, 2);

  const std::string sub = Dir() + "out/Orvalo图片无损放大器/";
  size_t w = 0, h = 0;
  ASSERT_TRUE(PictureSize(W(sub + "first.png"), w, h));
  // At scale 2.0 the 16 x 12 source comes out as 32 x 24.
  EXPECT_EQ(w, 32u);
  EXPECT_EQ(h, 24u);
  ASSERT_TRUE(PictureSize(W(sub + "second.jpg"), w, h));
  EXPECT_EQ(w, 24u);
  EXPECT_EQ(h, 32u);
  // The host keeps the output path of the last picture converted.
  EXPECT_EQ(host.lastOutputPath, W(sub + "second.jpg"));
}

// Names that are not UTF-8 reach the converter and the output name as their
// own bytes: next to a file named U+FFFD.png, "\xFF.png" converts itself.
TEST_F(EnlargeTest, NamesThatAreNotUtf8ConvertTheirOwnFileIntoTheirOwnName) {
  struct Case {
    std::string name;  // file-system bytes
    size_t w, h;
  };
  const Case cases[] = {
      {"\xFF.png", 16, 12},
      {"\xFF\xFE.png", 12, 16},
      {"lat1_\xE9t\xE9.png", 10, 14},
      {"\xED\xB2\x80.jpg", 14, 10},  // an encoded surrogate
  };
  // This file's name is never listed, so no output may appear for it.
  MakePicture("\xEF\xBF\xBD.png", 8, 6);  // U+FFFD.png, never listed
  std::vector<SStringW> paths;
  for (const Case& c : cases) paths.push_back(MakePicture(c.name, c.w, c.h));
  ListAndEnlarge(paths);

  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back().msg, static_cast<UINT>(WM_EVENT_DONE));
  EXPECT_EQ(Messages().back().lParam, 2);
  EXPECT_EQ(Messages().back().wParam, 4u);  // every one converted
  const std::string sub = Dir() + "out/Orvalo图片无损放大器/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t w = 0, h = 0;
    ASSERT_TRUE(std::filesystem::exists(sub + c.name));
    ASSERT_TRUE(PictureSize(W(sub + c.name), w, h));
    EXPECT_EQ(w, 2 * c.w);
    EXPECT_EQ(h, 2 * c.h);
  }
  EXPECT_FALSE(std::filesystem::exists(sub + "\xEF\xBF\xBD.png"));
  // Exactly four outputs: one for each listed name and none for the unlisted file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sub), std::filesystem::directory_iterator()), 4);
}
