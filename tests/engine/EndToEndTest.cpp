// Two small pictures through the event queue and the real converter.
#include <filesystem>

#include "foundation/ProgramPaths.h"
#include "soui/SString.h"
#include "EngineTestSupport.h"
#include "engine/ImgEvtManager.h"
#include "engine/ThumbnailStore.h"
#include "engine/WorkerMessages.h"

using SOUI::SStringW;

TEST_F(EngineTest, TwoPicturesAreEnlargedIntoTheProductSubfolder) {
  ThumbnailStore store;
  RecordingHost host;
  CImgEvtManager queue(&store, &host);
  SetQueue(&queue);
  const SStringW a = MakePicture("first.png", 16, 12);
  const SStringW b = MakePicture("second.jpg", 12, 16);
  for (const SStringW& path : {a, b}) {
    store.Add(PictureItem(path, GetDataTempDir()));
    queue.AppendEvent({EVT_LOAD_FILE, path});
  }
  queue.RunNextEvent();
  PumpUntil([&] { return !queue.busy && queue.GetCount() == 0; });
  Messages().clear();

  ConvertSettings settings;
  settings.outputFolder = W(Dir() + "out");
  settings.modelFolder = W(LUMIVEX_SOURCE_DIR "/models");
  settings.scaleRatio = 2.0;
  settings.noiseLevel = 1;
  std::filesystem::create_directories(Dir() + "out");
  queue.SetSettings(settings);
  queue.InsertEventFront({EVT_CONVERT, L""});
  queue.RunNextEvent();
  PumpUntil([&] { return !queue.busy; });

  using M = std::pair<UINT, std::wstring>;
  std::vector<M> got;
  for (const RecordedMessage& m : Messages()) got.emplace_back(m.msg, m.text);
  EXPECT_EQ(got, (std::vector<M>{{WM_ITEM_RESULT, a.c_str()}, {WM_BATCH_PROGRESS, L""},
                                 {WM_ITEM_RESULT, b.c_str()}, {WM_BATCH_PROGRESS, L""},
                                 {WM_EVENT_DONE, L""}}));
  ASSERT_EQ(Messages().size(), 5u);
  EXPECT_EQ(Messages()[0].lParam, 1);
  EXPECT_EQ(Messages()[2].lParam, 1);
  EXPECT_EQ(Messages()[4].wParam, 2u);
  EXPECT_EQ(Messages()[4].lParam, 2);

  const std::string sub = Dir() + "out/Orvalo图片无损放大器/";
  size_t w = 0, h = 0;
  ASSERT_TRUE(PictureSize(W(sub + "first.png"), w, h));
  EXPECT_EQ(w, 32u);
  EXPECT_EQ(h, 24u);
  ASSERT_TRUE(PictureSize(W(sub + "second.jpg"), w, h));
  EXPECT_EQ(w, 24u);
  EXPECT_EQ(h, 32u);
  EXPECT_EQ(host.lastOutputPath, W(sub + "second.jpg"));
}
