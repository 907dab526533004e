// The batch over a stand-in front end: message order per picture, the stop
// flag, output names and folders, the argument vector.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/engine_testing.h"
#include "foundation/ProgramPaths.h"
#include "soui/SString.h"
#include "EngineTestSupport.h"
#include "engine/BatchConverter.h"
#include "engine/ThumbnailStore.h"
#include "engine/WorkerMessages.h"
#include "converter/ConverterMain.h"

using SOUI::SStringW;

namespace {

class BatchConverterTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    batch.store = &store;
    batch.host = &host;
    settings.outputFolder = W(Dir() + "out");
    settings.scaleRatio = 2.0;
    std::filesystem::create_directories(Dir() + "out");
    // The stand-in writes the output file and succeeds unless told otherwise.
    SetConverterMainFunction([this](const ConverterArgv& argv, int, double, const std::wstring&) {
      calls.push_back(argv);
      if (onConvert) onConvert();
      if (failNext) return 0;
      std::ofstream out(U8(argv[4].c_str()));
      return out << "converted" ? 1 : 0;
    });
  }
  void TearDown() override {
    SetConverterMainFunction(nullptr);
    EngineTest::TearDown();
  }

  // A listed picture with its information read, as after its load event.
  PictureItem AddLoaded(const std::string& name, size_t w, size_t h) {
    PictureItem item(MakePicture(name, w, h), GetDataTempDir());
    EXPECT_TRUE(item.LoadInfo());
    store.Add(item);
    return item;
  }

  int32_t RunBatch() {
    batch.Start();
    int32_t n = batch.Run(settings);
    PumpPending();  // the posted size-limit tip
    return n;
  }

  // The messages as (number, lParam, carried text) without the posted tip.
  std::vector<std::tuple<UINT, LPARAM, std::wstring>> Sent() const {
    std::vector<std::tuple<UINT, LPARAM, std::wstring>> out;
    for (const RecordedMessage& m : Messages()) {
      if (m.msg == WM_SIZE_LIMIT_TIP) continue;
      out.emplace_back(m.msg, m.msg == WM_BATCH_PROGRESS ? static_cast<LPARAM>(m.wParam) : m.lParam,
                       m.text);
    }
    return out;
  }

  ThumbnailStore store;
  BatchConverter batch;
  RecordingHost host;
  ConvertSettings settings;
  std::vector<ConverterArgv> calls;
  std::function<void()> onConvert;
  bool failNext = false;
};

std::wstring S(const SStringW& s) { return s.c_str(); }

}  // namespace

TEST_F(BatchConverterTest, MessageOrderForConvertedFailedAndRefusedPictures) {
  PictureItem ok = AddLoaded("ok.png", 20, 10);
  PictureItem refused = AddLoaded("big.png", 4001, 2);  // 8002 wide at 2x
  PictureItem failing = AddLoaded("bad.jpg", 20, 10);
  onConvert = [&] { failNext = calls.size() == 2; };

  EXPECT_EQ(RunBatch(), 1);
  using M = std::tuple<UINT, LPARAM, std::wstring>;
  const std::vector<M> expected = {
      M{WM_ITEM_RESULT, 1, S(ok.sourcePath)},      M{WM_BATCH_PROGRESS, 0, L""},
      M{WM_BATCH_PROGRESS, 1, L""},                M{WM_ITEM_RESULT, 0, S(refused.sourcePath)},
      M{WM_ERROR_LOG, 1, S(refused.sourcePath)},   M{WM_ERROR_LOG, 0, S(failing.sourcePath)},
      M{WM_ITEM_RESULT, 0, S(failing.sourcePath)}, M{WM_BATCH_PROGRESS, 2, L""},
  };
  EXPECT_EQ(Sent(), expected);
  // The tip is posted, so it arrives after the refused picture's sent messages.
  EXPECT_EQ(CountOf(WM_SIZE_LIMIT_TIP), 1);
  EXPECT_EQ(calls.size(), 2u);  // the refused picture never reaches the converter
}

TEST_F(BatchConverterTest, TheSizeLimitAppliesToTheEnlargedSize) {
  struct Case {
    size_t w, h;
    double scale;
    bool refused;
  };
  const Case cases[] = {{2000, 1500, 4.0, false}, {2001, 1500, 4.0, true}, {8000, 1, 1.0, false},
                        {1, 2666, 3.0, false},    {1, 2667, 3.0, true},
                        {2285, 1, 3.5, false},    {2286, 1, 3.5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " x" << c.scale);
    store.Clear();
    Messages().clear();
    calls.clear();
    // Only the size matters here: the item need not be read from a file.
    PictureItem item(W(Dir() + "p.png"), GetDataTempDir());
    item.width = static_cast<uint32_t>(c.w);
    item.height = static_cast<uint32_t>(c.h);
    item.infoLoaded = true;
    std::ofstream(U8(item.sourcePath)) << "x";
    store.Add(item);
    settings.scaleRatio = c.scale;
    RunBatch();
    EXPECT_EQ(CountOf(WM_SIZE_LIMIT_TIP), c.refused ? 1 : 0);
    EXPECT_EQ(calls.size(), c.refused ? 0u : 1u);
  }
}

TEST_F(BatchConverterTest, MissingInformationIsReadFirstAndWrittenBack) {
  PictureItem fresh(MakePicture("fresh.bmp", 12, 8), GetDataTempDir());
  store.Add(fresh);
  PictureItem broken(WriteBytes("broken.png", "not a picture"), GetDataTempDir());
  store.Add(broken);
  onConvert = [&] { failNext = calls.back()[2] == broken.sourcePath.c_str(); };

  EXPECT_EQ(RunBatch(), 1);
  ASSERT_GE(Messages().size(), 3u);
  EXPECT_EQ(Messages()[0].msg, WM_IMG_LOADED);
  EXPECT_EQ(Messages()[0].lParam, 1);
  EXPECT_EQ(Messages()[0].text, S(fresh.sourcePath));
  EXPECT_TRUE(store.GetAt(0).infoLoaded);
  EXPECT_EQ(store.GetAt(0).width, 12u);
  // An unreadable picture gets its tip, then goes to the converter with a
  // size of 0 and fails there.
  const std::vector<UINT> ids = MessageIds();
  std::vector<UINT> rest(ids.begin() + 3, ids.end());
  EXPECT_EQ(rest, (std::vector<UINT>{WM_SHOW_TIP, WM_IMG_LOADED, WM_ERROR_LOG, WM_ITEM_RESULT,
                                     WM_BATCH_PROGRESS}));
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(BatchConverterTest, StoppingFinishesThePictureUnderWay) {
  AddLoaded("a.png", 8, 8);
  AddLoaded("b.png", 8, 8);
  AddLoaded("c.png", 8, 8);
  onConvert = [&] { batch.Stop(); };
  EXPECT_EQ(RunBatch(), 1);
  EXPECT_EQ(MessageIds(), (std::vector<UINT>{WM_ITEM_RESULT, WM_BATCH_PROGRESS}));
  EXPECT_FALSE(batch.running);
}

// The user removes a picture while another converts: the batch goes on with
// every picture still listed, found by its source path, and keeps no output
// of one that left the list.
TEST_F(BatchConverterTest, ARemovalDuringTheBatchSkipsNoPictureAndKeepsNoOutputOfTheRemovedOne) {
  struct Case {
    const char* what;
    size_t convertingWhenRemoved;  // the converter call during which the user removes
    const char* removed;
    std::vector<std::string> converted;  // sources handed to the converter, in order
    std::vector<std::string> written;    // outputs left, and pictures reported as results
    std::vector<WPARAM> progress;        // indexes reported as handled
  };
  const Case cases[] = {
      {"the picture being converted", 0, "a.png", {"a.png", "b.png", "c.png"}, {"b.png", "c.png"}, {0, 1}},
      {"a picture converted before", 1, "a.png", {"a.png", "b.png", "c.png"}, {"a.png", "b.png", "c.png"}, {0, 0, 1}},
      {"a picture still to come", 0, "c.png", {"a.png", "b.png"}, {"a.png", "b.png"}, {0, 1}},
  };
  const std::string sub = Dir() + "out/" + U8(OUTPUT_SUBFOLDER_NAME);
  auto nameOf = [](const std::wstring& path) { return U8(SStringW(path.substr(path.rfind(L'/') + 1).c_str())); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store.Clear();
    std::filesystem::remove_all(sub);
    Messages().clear();
    calls.clear();
    std::map<std::string, SStringW> sources;
    for (const char* name : {"a.png", "b.png", "c.png"}) sources[name] = AddLoaded(name, 8, 8).sourcePath;
    onConvert = [&] {
      if (calls.size() == c.convertingWhenRemoved + 1) store.RemoveBySource(sources[c.removed]);
    };

    EXPECT_EQ(RunBatch(), static_cast<int32_t>(c.written.size()));
    std::vector<std::string> converted, written, reported;
    std::vector<WPARAM> progress;
    for (const ConverterArgv& argv : calls) converted.push_back(nameOf(argv[2]));
    for (const auto& entry : std::filesystem::directory_iterator(sub))
      written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    for (const RecordedMessage& m : Messages()) {
      if (m.msg == WM_ITEM_RESULT) reported.push_back(nameOf(m.text));
      if (m.msg == WM_BATCH_PROGRESS) progress.push_back(m.wParam);
    }
    EXPECT_EQ(converted, c.converted);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(reported, c.written);
    EXPECT_EQ(progress, c.progress);
  }
}

TEST_F(BatchConverterTest, EmptyStoreOrNoStoreConvertsNothing) {
  EXPECT_EQ(RunBatch(), 0);
  batch.store = nullptr;
  EXPECT_EQ(RunBatch(), 0);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(BatchConverterTest, OutputNamesAreUniqueInTheProductSubfolder) {
  AddLoaded("a.JPG", 8, 8);
  const std::string sub = Dir() + "out/Orvalo图片无损放大器/";
  EXPECT_EQ(RunBatch(), 1);
  EXPECT_EQ(host.lastOutputPath, W(sub + "a.jpg"));
  RunBatch();
  EXPECT_EQ(host.lastOutputPath, W(sub + "a_convert.jpg"));
  RunBatch();
  EXPECT_EQ(host.lastOutputPath, W(sub + "a_convert(0).jpg"));
  // The front end gets the 11 entries in their order.
  ASSERT_FALSE(calls.empty());
  const ConverterArgv& argv = calls.back();
  EXPECT_EQ(argv[0], S(GetAppExePath()));
  EXPECT_EQ(argv[1], L"-i");
  EXPECT_EQ(argv[2], S(store.GetAt(0).sourcePath));
  EXPECT_EQ(argv[3], L"-o");
  EXPECT_EQ(argv[4], S(host.lastOutputPath));
  EXPECT_EQ(argv[5], L"--model-dir");
  EXPECT_EQ(argv[6], S(settings.modelFolder));
  EXPECT_EQ(argv[7], L"--noise-level");
  EXPECT_EQ(argv[8], L"-1");
  EXPECT_EQ(argv[9], L"--scale-ratio");
  EXPECT_EQ(argv[10], L"2.000000");
}

// The disk may fill only while the network runs, after the folder took the
// probe: the row names the reason the writer met, as it does when the probe
// meets it, and nothing is left behind.
TEST_F(BatchConverterTest, AResultTheFolderRefusesGivesTheWritersReason) {
  const struct {
    int error;  // what the writer met; 0: the picture failed for another reason
    const wchar_t* text;
  } cases[] = {
      {ENOSPC, L"失败：磁盘已满"}, {EDQUOT, L"失败：磁盘已满"}, {EACCES, L"失败：无写入权限"},
      {EROFS, L"失败：无写入权限"}, {ENOENT, L"失败：文件夹不存在"}, {EIO, L"失败：无法写入"},
      {0, L""},
  };
  const std::string sub = Dir() + "out/" + U8(OUTPUT_SUBFOLDER_NAME);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    store.Clear();
    Messages().clear();
    std::filesystem::remove_all(sub);
    const PictureItem item = AddLoaded("p.png", 8, 8);
    onConvert = [&] {
      failNext = true;
      if (c.error) SetConverterLastWriteErrno(c.error);
    };
    EXPECT_EQ(RunBatch(), 0);
    EXPECT_EQ(S(store.GetAt(0).failureText), c.text);
    EXPECT_EQ(MessageIds(), (std::vector<UINT>{WM_ERROR_LOG, WM_ITEM_RESULT, WM_BATCH_PROGRESS}));
    EXPECT_TRUE(std::filesystem::is_empty(sub));
  }
  // A later conversion that fails otherwise does not keep an old reason.
  onConvert = [&] { failNext = true; };
  RunBatch();
  EXPECT_EQ(S(store.GetAt(0).failureText), L"");
}

// A name that fits once must fit again with "_convert" and a number added.
TEST_F(BatchConverterTest, ALongNameConvertsAgainIntoTheSameFolder) {
  AddLoaded(std::string(246, 'a') + ".png", 8, 8);
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(RunBatch(), 1);
    const std::string name = U8(host.lastOutputPath.Mid(host.lastOutputPath.ReverseFind(L'/') + 1));
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(std::filesystem::exists(U8(host.lastOutputPath)));
  }
}

TEST_F(BatchConverterTest, SubfolderIsMadeWithItsParentOrFallsBackToTheOutputFolder) {
  PictureItem item = AddLoaded("a.png", 8, 8);
  // A missing output folder is made along with the subfolder.
  settings.outputFolder = W(Dir() + "new/deeper");
  std::filesystem::create_directories(Dir() + "new");
  EXPECT_EQ(item.BuildOutputPath(settings), W(Dir() + "new/deeper/Orvalo图片无损放大器/a.png"));
  EXPECT_TRUE(std::filesystem::is_directory(Dir() + "new/deeper/Orvalo图片无损放大器"));
  // Neither can be made: the output folder as given.
  settings.outputFolder = W(Dir() + "none/at/all");
  EXPECT_EQ(item.BuildOutputPath(settings), W(Dir() + "none/at/all/a.png"));
  EXPECT_FALSE(std::filesystem::exists(Dir() + "none"));
}

// Every output is a visible file, whatever dots the source's name starts with.
TEST_F(BatchConverterTest, OutputNamesAreNeverHidden) {
  const struct {
    const char* source;
    const char* output;
  } cases[] = {
      {".png", "png.png"}, {"..png", "png.png"}, {".hidden.png", "hidden.png"}, {"a.b.png", "a.b.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const PictureItem item = AddLoaded(c.source, 8, 8);
    EXPECT_EQ(S(item.BuildOutputPath(settings)), S(W(Dir() + "out/Orvalo图片无损放大器/" + c.output)));
  }
}

TEST_F(BatchConverterTest, ConvertOnePictureFailsForMissingSourcesAndThrowingFrontEnds) {
  const SStringW source = MakePicture("a.png", 4, 4);
  EXPECT_FALSE(ConvertOnePicture(WDir() + L"gone.png", WDir() + L"o.png", 0, 2.0, L"m"));
  EXPECT_TRUE(calls.empty());
  SetConverterMainFunction([](const ConverterArgv&, int, double, const std::wstring&) -> int {
    throw std::runtime_error("boom");
  });
  EXPECT_FALSE(ConvertOnePicture(source, WDir() + L"o.png", 0, 2.0, L"m"));
  SetConverterMainFunction([](const ConverterArgv&, int, double, const std::wstring&) -> int {
    throw 42;
  });
  EXPECT_FALSE(ConvertOnePicture(source, WDir() + L"o.png", 0, 2.0, L"m"));
}

TEST(WorkerMessagesTest, PathCopiesHoldLongPathsWhole) {
  for (int length : {0, 10, 259, 260, 1000}) {
    SStringW path(L'x', length);
    wchar_t* copy = NewPathCopy(path);
    EXPECT_EQ(std::wstring(copy), std::wstring(path.c_str()));
    FreePathCopy(copy);
  }
}
