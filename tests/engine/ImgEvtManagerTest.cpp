// The event queue with real worker threads and the test thread as the main
// window's UI thread.
#include <filesystem>
#include <fstream>

#include "engine/engine_testing.h"
#include "foundation/ProgramPaths.h"
#include "soui/SString.h"
#include "EngineTestSupport.h"
#include "engine/ImgEvtManager.h"
#include "engine/ThumbnailStore.h"
#include "engine/WorkerMessages.h"

using SOUI::SStringW;

namespace {

class ImgEvtManagerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    queue = std::make_unique<CImgEvtManager>(&store, &host);
    SetQueue(queue.get());
    host.onClear = [this] { store.Clear(); };
    SetConverterMainFunction([this](const ConverterArgv&, int, double, const std::wstring&) {
      ++conversions;
      return 1;
    });
  }
  void TearDown() override {
    // Every worker has sent its last message before the queue goes.
    PumpUntil([this] { return !queue->busy || CountOf(WM_CLOSE) > 0; });
    SetConverterMainFunction(nullptr);
    EngineTest::TearDown();
  }

  // Lists pictures and queues their loads, as adding pictures does. They are
  // all made first: the picture library's PNG writer is not safe against a
  // worker writing a preview at the same time.
  void AddPictures(const std::vector<SStringW>& paths) {
    for (const SStringW& path : paths) {
      store.Add(PictureItem(path, GetDataTempDir()));
      queue->AppendEvent({EVT_LOAD_FILE, path});
      queue->RunNextEvent();
    }
  }
  void PumpUntilIdle() {
    PumpUntil([this] { return !queue->busy && queue->GetCount() == 0; });
  }
  std::vector<LPARAM> DoneKinds() const {
    std::vector<LPARAM> kinds;
    for (const RecordedMessage& m : Messages()) {
      if (m.msg == WM_EVENT_DONE) kinds.push_back(m.lParam);
    }
    return kinds;
  }

  ThumbnailStore store;
  RecordingHost host;
  std::unique_ptr<CImgEvtManager> queue;
  int conversions = 0;
};

}  // namespace

TEST_F(ImgEvtManagerTest, LoadsRunOneAfterAnotherOnWorkers) {
  const SStringW a = MakePicture("a.png", 30, 20);
  const SStringW b = MakePicture("b.jpg", 20, 30);
  const SStringW c = MakePicture("c.bmp", 10, 10);
  AddPictures({a, b, c});
  EXPECT_TRUE(queue->busy);
  EXPECT_EQ(queue->GetCount(), 3);
  PumpUntilIdle();

  ASSERT_EQ(Messages().size(), 6u);
  const SStringW paths[] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    const RecordedMessage& loaded = Messages()[2 * i];
    const RecordedMessage& done = Messages()[2 * i + 1];
    EXPECT_EQ(loaded.msg, static_cast<UINT>(WM_IMG_LOADED));
    EXPECT_EQ(loaded.text, paths[i].c_str());
    EXPECT_EQ(loaded.lParam, 1);
    EXPECT_EQ(done.msg, static_cast<UINT>(WM_EVENT_DONE));
    EXPECT_EQ(done.wParam, 0u);
    EXPECT_EQ(done.lParam, 0);
    EXPECT_TRUE(loaded.fromWorker && done.fromWorker);
    EXPECT_TRUE(store.GetAt(i).infoLoaded);
  }
  EXPECT_EQ(store.GetAt(1).width, 20u);
}

TEST_F(ImgEvtManagerTest, FailingLoadRemovesThePictureAndStillCompletes) {
  const SStringW bad = WriteBytes("bad.png", "no picture here");
  const SStringW good = MakePicture("good.png", 5, 5);
  AddPictures({bad, good});
  PumpUntilIdle();
  EXPECT_EQ(MessageIds(), (std::vector<UINT>{WM_SHOW_TIP, WM_IMG_LOADED, WM_EVENT_DONE,
                                             WM_IMG_LOADED, WM_EVENT_DONE}));
  EXPECT_EQ(Messages()[1].text, bad.c_str());
  EXPECT_EQ(Messages()[1].lParam, 0);
  ASSERT_EQ(store.GetCount(), 1);
  EXPECT_EQ(store.GetAt(0).sourcePath, good);
}

TEST_F(ImgEvtManagerTest, LoadOfARemovedPictureFinishesSilently) {
  const SStringW gone = MakePicture("gone.png", 5, 5);
  const SStringW kept = MakePicture("kept.png", 5, 5);
  store.Add(PictureItem(gone, GetDataTempDir()));
  store.Add(PictureItem(kept, GetDataTempDir()));
  queue->AppendEvent({EVT_LOAD_FILE, gone});
  queue->AppendEvent({EVT_LOAD_FILE, kept});
  store.RemoveAt(0);  // the row goes before its load runs
  queue->RunNextEvent();
  PumpUntilIdle();
  EXPECT_EQ(MessageIds(),
            (std::vector<UINT>{WM_IMG_LOADED, WM_EVENT_DONE, WM_IMG_LOADED, WM_EVENT_DONE}));
  EXPECT_EQ(Messages()[0].text, L"");
  EXPECT_EQ(Messages()[0].lParam, 0);
  ASSERT_EQ(store.GetCount(), 1);
  EXPECT_TRUE(store.GetAt(0).infoLoaded);
}

TEST_F(ImgEvtManagerTest, FrontInsertionWhileBusyRunsNextAndKeepsTheRunningEvent) {
  AddPictures({MakePicture("a.png", 8, 8), MakePicture("b.png", 8, 8)});
  ConvertSettings settings;
  settings.outputFolder = WDir();
  queue->SetSettings(settings);
  // The load of a is running: its completion cannot arrive before we pump.
  queue->InsertEventFront({EVT_CONVERT, L""});
  EXPECT_TRUE(queue->frontInserted);
  EXPECT_EQ(queue->GetCount(), 3);
  PumpUntilIdle();
  EXPECT_EQ(DoneKinds(), (std::vector<LPARAM>{0, 2, 0}));
  // The batch ran before b's load, so it read b's information itself.
  EXPECT_EQ(MessageIds(),
            (std::vector<UINT>{WM_IMG_LOADED, WM_EVENT_DONE,                     // load of a
                               WM_ITEM_RESULT, WM_BATCH_PROGRESS,                // batch: a
                               WM_IMG_LOADED, WM_ITEM_RESULT, WM_BATCH_PROGRESS,  // batch: b
                               WM_EVENT_DONE, WM_IMG_LOADED, WM_EVENT_DONE}));
  EXPECT_EQ(conversions, 2);
  EXPECT_FALSE(queue->frontInserted);
}

TEST_F(ImgEvtManagerTest, ConvertOnAnIdleQueueStartsAtOnce) {
  AddPictures({MakePicture("a.png", 8, 8)});
  PumpUntilIdle();
  Messages().clear();
  queue->SetSettings(ConvertSettings());
  queue->InsertEventFront({EVT_CONVERT, L""});
  EXPECT_FALSE(queue->frontInserted);
  queue->RunNextEvent();
  EXPECT_TRUE(queue->converter.running);
  PumpUntilIdle();
  EXPECT_EQ(DoneKinds(), (std::vector<LPARAM>{2}));
  EXPECT_EQ(Messages().back().wParam, 1u);  // the number converted
}

TEST_F(ImgEvtManagerTest, ClearOnAnIdleQueueCompletesNestedInTheCall) {
  store.Add(PictureItem(MakePicture("a.png", 8, 8), GetDataTempDir()));
  queue->InsertEventFront({EVT_LIST_CLEARED, L""});
  queue->RunNextEvent();
  // No pumping: the clear and its completion ran inside RunNextEvent.
  EXPECT_EQ(host.clearCalls, 1);
  EXPECT_EQ(store.GetCount(), 0);
  EXPECT_EQ(DoneKinds(), (std::vector<LPARAM>{3}));
  EXPECT_FALSE(Messages().back().fromWorker);
  EXPECT_FALSE(queue->busy);
  EXPECT_EQ(queue->GetCount(), 0);
}

TEST_F(ImgEvtManagerTest, CloseWaitsForTheRunningEventThenClearsAndCloses) {
  AddPictures({MakePicture("a.png", 8, 8), MakePicture("b.png", 8, 8)});
  queue->InsertEventFront({EVT_CLOSE, L""});
  EXPECT_TRUE(queue->frontInserted);
  PumpUntil([this] { return CountOf(WM_CLOSE) > 0; });
  // a's load finished, b's never started.
  EXPECT_EQ(MessageIds(), (std::vector<UINT>{WM_IMG_LOADED, WM_EVENT_DONE, WM_CLOSE}));
  EXPECT_EQ(host.clearCalls, 1);
  EXPECT_EQ(queue->GetCount(), 0);
  EXPECT_TRUE(queue->busy);  // nothing runs after a close
}

TEST_F(ImgEvtManagerTest, CloseAndClearBothInsertedDuringARunningLoad) {
  // Each insertion moves the running load one place back; whichever order
  // they came in, the load is the event completed and the window closes.
  for (const auto& order : {std::vector<int32_t>{EVT_CLOSE, EVT_LIST_CLEARED},
                            std::vector<int32_t>{EVT_LIST_CLEARED, EVT_CLOSE}}) {
    SCOPED_TRACE(order[0] == EVT_CLOSE ? "close, then clear" : "clear, then close");
    Messages().clear();
    host.clearCalls = 0;
    queue = std::make_unique<CImgEvtManager>(&store, &host);
    SetQueue(queue.get());
    AddPictures({MakePicture("a.png", 8, 8), MakePicture("b.png", 8, 8)});
    for (int32_t kind : order) queue->InsertEventFront({kind, L""});
    EXPECT_EQ(2, queue->frontInserted);
    PumpUntil([this] { return CountOf(WM_CLOSE) > 0; });
    ASSERT_EQ(CountOf(WM_CLOSE), 1) << "the close was lost";
    EXPECT_EQ(Messages().front().msg, static_cast<UINT>(WM_IMG_LOADED));  // a's load ended first
    EXPECT_EQ(CountOf(WM_IMG_LOADED), 1) << "b's load never runs";
    EXPECT_EQ(queue->GetCount(), 0);
    EXPECT_GE(host.clearCalls, 1);
    EXPECT_EQ(store.GetCount(), 0);
  }
}

TEST_F(ImgEvtManagerTest, WithoutThreadsTheBodiesRunHereOneAfterAnother) {
  queue->startThread = [](const std::function<void()>&) { return false; };
  for (const SStringW& path : {MakePicture("a.png", 8, 8), MakePicture("b.png", 8, 8), MakePicture("c.png", 8, 8)}) {
    store.Add(PictureItem(path, GetDataTempDir()));
    queue->AppendEvent({EVT_LOAD_FILE, path});
  }
  queue->RunNextEvent();
  // Everything ran inside RunNextEvent, on this thread.
  EXPECT_FALSE(queue->busy);
  EXPECT_EQ(queue->GetCount(), 0);
  EXPECT_EQ(DoneKinds(), (std::vector<LPARAM>{0, 0, 0}));
  // Each load ran after the completion of the one before had returned, not inside it.
  for (const RecordedMessage& m : Messages()) {
    if (m.msg == WM_IMG_LOADED) {
      EXPECT_EQ(m.insideCompletion, 0);
    }
  }
  ASSERT_EQ(store.GetCount(), 3);
  EXPECT_TRUE(store.GetAt(2).infoLoaded);
}

TEST_F(ImgEvtManagerTest, RemoveEventOnAnEmptyQueueDoesNothing) {
  queue->RemoveEvent(0);
  queue->FinishEvent();
  EXPECT_EQ(queue->GetCount(), 0);
  EXPECT_FALSE(queue->busy);
}
