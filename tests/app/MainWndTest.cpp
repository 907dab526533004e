// The main window headless: settings tables, window buttons, adding pictures
// by picker, folder and drop, and batches with their rows, log and dialogs.
#include <sys/resource.h>

#include <csignal>
#include <gtest/gtest.h>

#include "MainWndFixture.h"
#include "app/SDlgLoading.h"
#include "app/SDlgOutPut.h"
#include "app/SDlgProgress.h"
#include "app/dialogs_testing.h"
#include "controls/SCtrlPart.h"
#include "controls/SGifPlayer.h"
#include "app/TipDialog.h"
#include "foundation/TextConvert.h"
#include "soui/SWnd.h"
#include "soui/controls/SCommonControls.h"
#include "soui/controls/SListView.h"
#include "soui/controls/STabCtrl.h"
#include "foundation/ProgramPaths.h"
#include "win32/drivers.h"
#include "win32/drivers_testing.h"
#include "win32/files.h"
#include "win32/win32_testing.h"
#include "win32/windowing.h"

using namespace apptest;

namespace {

TEST_F(MainWndTest, NoiseAndScaleTables) {
  const int32_t noise[] = {-1, 0, 1, 2, 3};
  for (int i = 0; i < 5; ++i) {
    main->OnNoiseChanged(i);
    EXPECT_EQ(main->GetConvertSettings().noiseLevel, noise[i]) << i;
  }
  main->OnNoiseChanged(9);  // above the table: unchanged
  EXPECT_EQ(main->GetConvertSettings().noiseLevel, 3);
  main->OnNoiseChanged(-1);  // negative: the first item
  EXPECT_EQ(main->GetConvertSettings().noiseLevel, -1);

  const double scale[] = {1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0};
  for (int i = 0; i < 7; ++i) {
    main->OnEnlargeChanged(i);
    EXPECT_DOUBLE_EQ(main->GetConvertSettings().scaleRatio, scale[i]) << i;
  }
  main->OnEnlargeChanged(7);
  EXPECT_DOUBLE_EQ(main->GetConvertSettings().scaleRatio, 4.0);
  main->OnEnlargeChanged(-3);
  EXPECT_DOUBLE_EQ(main->GetConvertSettings().scaleRatio, 1.0);
}

// Started as the program starts it, the wait overlay's animation has its frames.
TEST_F(MainWndTest, WaitOverlayAnimationHasItsFrames) {
  ASSERT_NE(main->GetWaitOverlay(), nullptr);
  auto* player = main->GetWaitOverlay()->FindChildByName2<SOUI::SGifPlayer>(L"gif_loading");
  ASSERT_NE(player, nullptr);
  ASSERT_NE(player->GetSkin(), nullptr);
  EXPECT_EQ(player->GetSkin()->GetStates(), 24);
  EXPECT_GE(player->GetSkin()->GetCurrentFrameDelay(), 0);
}

// Records what reaches a part's code-behind object.
class PartRecorder : public SOUI::ISCtrlPartHandler {
 public:
  PartRecorder(SOUI::SHostWnd* host, SOUI::SCtrlPart* part, const wchar_t* name, std::vector<std::wstring>& log)
      : ISCtrlPartHandler(host, part), name_(name), log_(log) {}
  void OnInit() override {}
  void OnCommand(UINT, UINT id, LPARAM) override { log_.push_back(name_ + L" command " + std::to_wstring(id)); }
  LRESULT OnUserMessage(UINT msg, WPARAM, LPARAM) override {
    log_.push_back(name_ + L" message " + std::to_wstring(msg - WM_USER));
    return 0;
  }
  void OnCopyData(WPARAM, LPARAM) override {}

 private:
  std::wstring name_;
  std::vector<std::wstring>& log_;
};

// What the main window's own map leaves reaches the caption part, then the bottom part.
TEST_F(MainWndTest, CommandsAndUserMessagesFanOutToTheParts) {
  auto* caption = main->FindChildByName2<SOUI::SCtrlPart>(L"part_caption");
  auto* bottom = main->FindChildByName2<SOUI::SCtrlPart>(L"part_bottom");
  ASSERT_TRUE(caption && bottom);
  EXPECT_EQ(main->GetPartCount(), 2u);
  std::vector<std::wstring> log;
  PartRecorder captionHandler(main, caption, L"caption", log);
  PartRecorder bottomHandler(main, bottom, L"bottom", log);
  caption->SetPartHandler(&captionHandler);
  bottom->SetPartHandler(&bottomHandler);
  main->SendMessage(WM_USER + 300, 0, 0);
  main->SendMessage(WM_COMMAND, 1234, 0);
  main->SendMessage(WM_COMMAND, 42, 0);  // the main window's own: shows or hides it
  main->SendMessage(WM_COMMAND, 42, 0);
  caption->SetPartHandler(nullptr);
  bottom->SetPartHandler(nullptr);
  EXPECT_EQ(log, (std::vector<std::wstring>{L"caption message 300", L"bottom message 300", L"caption command 1234",
                                            L"bottom command 1234"}));
}

TEST_F(MainWndTest, MaximiseAndRestoreSwapTheirButtons) {
  SOUI::SWindow* maxButton = Find(L"btn_max");
  SOUI::SWindow* restoreButton = Find(L"btn_restore");
  ASSERT_TRUE(maxButton && restoreButton);
  EXPECT_TRUE(maxButton->IsVisible());
  EXPECT_FALSE(restoreButton->IsVisible());
  main->SendMessage(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1200, 800));
  EXPECT_FALSE(maxButton->IsVisible());
  EXPECT_TRUE(restoreButton->IsVisible());
  main->SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);  // leaves them
  EXPECT_TRUE(restoreButton->IsVisible());
  main->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1020, 670));
  EXPECT_TRUE(maxButton->IsVisible());
  EXPECT_FALSE(restoreButton->IsVisible());
}

// The tray's show command hides a visible window and brings back a hidden
// one, restored when it had been minimised before it was hidden.
TEST_F(MainWndTest, TrayShowCommandHidesAndBringsBackTheWindow) {
  main->SendMessage(WM_COMMAND, 42, 0);
  EXPECT_FALSE(IsWindowVisible(main->m_hWnd));
  main->SendMessage(WM_COMMAND, 42, 0);
  EXPECT_TRUE(IsWindowVisible(main->m_hWnd));

  ShowWindow(main->m_hWnd, SW_MINIMIZE);
  main->SendMessage(WM_COMMAND, 42, 0);  // a minimised window is still visible: hidden
  ASSERT_FALSE(IsWindowVisible(main->m_hWnd));
  ASSERT_TRUE(IsIconic(main->m_hWnd));
  main->SendMessage(WM_COMMAND, 42, 0);
  EXPECT_TRUE(IsWindowVisible(main->m_hWnd));
  EXPECT_FALSE(IsIconic(main->m_hWnd));
}

TEST_F(MainWndTest, PickedFilesAreListedAndUnsupportedOnesCounted) {
  WriteBmp(pictures / "a.bmp", 4, 3);
  WriteBmp(pictures / "b.bmp", 5, 2);
  WriteFile(pictures / "c.gif", "GIF89a");
  AddFiles({pictures / "a.bmp", pictures / "b.bmp", pictures / "c.gif"});
  // At once: rows that are still being read, the list page, the last row selected.
  std::vector<FileListRow> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, L"a.bmp");
  EXPECT_EQ(rows[0].dimensions, L"加载中...");
  EXPECT_EQ(rows[0].size, L"加载中...");
  EXPECT_EQ(rows[0].state, L"待处理");
  EXPECT_EQ(Lines(TakeTipDialogCalls()), std::vector<std::wstring>{L"有1个不支持的文件格式无法载入！"});
  ASSERT_TRUE(WaitIdle());
  rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, L"a.bmp");
  EXPECT_EQ(rows[0].dimensions, L"4*3");
  EXPECT_EQ(rows[1].dimensions, L"5*2");
  EXPECT_EQ(rows[1].code, 1);
  EXPECT_EQ(TextOf(L"text_filenum"), L"源图片文件（2）");
  // Picking a listed file again adds nothing and refuses nothing.
  AddFiles({pictures / "a.bmp"});
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_TRUE(TakeTipDialogCalls().empty());
}

TEST_F(MainWndTest, FoldersAreWalkedWithoutFollowingLinks) {
  fs::path top = pictures / "top";
  WriteBmp(top / "one.bmp", 2, 2);
  WriteBmp(top / "deep" / "deeper" / "two.bmp", 2, 2);
  WriteFile(top / "notes.txt", "x");
  WriteBmp(home.root / "elsewhere" / "three.bmp", 2, 2);
  fs::create_directory_symlink(home.root / "elsewhere", top / "link");
  fs::create_directories(pictures / "empty");
  std::vector<fs::path> choice{top};
  SetGtkChooseFilesHook([&choice](const GtkChooseFilesRequest& r) {
    std::vector<std::wstring> out;
    if (r.folders)
      for (const fs::path& p : choice) out.push_back(p.wstring());
    return out;
  });
  Click(L"btn_addFolder");
  EXPECT_EQ(Lines(TakeTipDialogCalls()), std::vector<std::wstring>{L"选中的文件夹中有1个不支持的文件！"});
  ASSERT_TRUE(WaitIdle());
  std::vector<std::wstring> names;
  for (const FileListRow& r : Rows()) names.push_back(r.name.c_str());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"one.bmp", L"two.bmp"}));

  choice = {pictures / "empty"};
  Click(L"btn_addFolder");
  EXPECT_EQ(Lines(TakeTipDialogCalls()), std::vector<std::wstring>{L"文件夹中没有可支持的图片格式！"});
}

TEST_F(MainWndTest, DroppedFilesAndFolders) {
  WriteFile(pictures / "x.gif", "GIF89a");
  fs::path folder = pictures / "dropme";
  WriteBmp(folder / "p.bmp", 3, 3);
  WriteFile(folder / "q.txt", "x");
  SOUI::SWindow* area = main->FindChildByID(2003);
  ASSERT_NE(area, nullptr);
  RECT rc = area->GetWindowRect();
  POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  EXPECT_EQ(HeadlessDropFiles(main->m_hWnd, {(pictures / "x.gif").wstring()}, pt), DWORD(DROPEFFECT_LINK));
  EXPECT_EQ(Lines(TakeTipDialogCalls()), std::vector<std::wstring>{L"请添加支持的文件格式！"});
  // A link dragged from a web page holds no files: the cursor shows the link
  // effect over the area, and the drop is refused without a box.
  EXPECT_EQ(Win32DriverDragEnter(main->m_hWnd, {}, pt, 0), DWORD(DROPEFFECT_LINK));
  EXPECT_EQ(Win32DriverDrop(main->m_hWnd, {}, pt, 0), DWORD(DROPEFFECT_NONE));
  EXPECT_TRUE(TakeTipDialogCalls().empty());
  HeadlessDropFiles(main->m_hWnd, {folder.wstring()}, pt);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Lines(TakeTipDialogCalls()), std::vector<std::wstring>{L"该目录下有1个不支持的文件！"});
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0].name, L"p.bmp");
}

class BatchTest : public OutputFolderTest {
 protected:
  // Three pictures, the middle one failing.
  std::vector<fs::path> ThreePictures() {
    std::vector<fs::path> files{pictures / "one.bmp", pictures / "bad.bmp", pictures / "three.bmp"};
    for (const fs::path& f : files) WriteBmp(f, 4, 4);
    return files;
  }
  std::string Log() { return ReadFile(home.dataDir / "qvError.log"); }
  // Adds the files and runs one batch into the output folder; the rows after it.
  std::vector<FileListRow> AddAndRun(const std::vector<fs::path>& files) {
    AddFiles(files);
    EXPECT_TRUE(WaitIdle());
    ScriptDialogs({OnResult([](SOUI::SHostWnd* d) { FireButton(d, L"btn_dir_ok"); })});
    Click(L"btn_start");
    return Rows();
  }
};

TEST_F(BatchTest, ThreePicturesOneFailing) {
  std::vector<fs::path> files = ThreePictures();
  // The batch runs inside the progress dialog; its result comes after.
  std::vector<FileListRow> rows = AddAndRun(files);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].state, L"成功");
  EXPECT_EQ(rows[1].state, L"失败");
  EXPECT_EQ(rows[2].state, L"成功");
  EXPECT_EQ(Log(), WideByte2Acsi(files[1].wstring() + L"   其他错误") + "\r\n");
  std::vector<DialogSeen> seen = TakeDialogsSeen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text1, L"导出成功");
  EXPECT_EQ(seen[0].text2, L"成功2个，失败1个");
  // "前往导出文件位置" opens the folder of the outputs.
  ASSERT_FALSE(launcher.launches.empty());
  EXPECT_EQ(launcher.launches.back().back(), (output / "Orvalo图片无损放大器").string() + "/");
  EXPECT_EQ(FakeConverter::calls.load(), 3);
  EXPECT_TRUE(TakeTipDialogCalls().empty());
}

// Names that are not UTF-8 are converted as their own files, and a failing
// one is logged readably: its raw bytes as \xHH, a backslash doubled.
TEST_F(BatchTest, NamesThatAreNotUtf8AreKeptAndLoggedEscaped) {
  std::vector<fs::path> files{pictures / "\xFF.bmp", pictures / "bad\xE9\\x.bmp"};
  for (const fs::path& f : files) WriteBmp(f, 4, 4);
  WriteBmp(pictures / "\xEF\xBF\xBD.bmp", 6, 6);  // U+FFFD.bmp, never added
  std::vector<FileListRow> rows = AddAndRun(files);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, L"\xDCFF.bmp");
  EXPECT_EQ(rows[0].state, L"成功");
  EXPECT_EQ(rows[1].state, L"失败");
  EXPECT_EQ(Log(), WideByte2Acsi(NativePathToWide(pictures.c_str()) + L"/bad\\xE9\\\\x.bmp   其他错误") + "\r\n");
  EXPECT_EQ(FakeConverter::calls.load(), 2);
}

TEST_F(BatchTest, ProgressFollowsEveryPictureInWholeNumbers) {
  AddFiles(ThreePictures());
  ASSERT_TRUE(WaitIdle());
  // The progress dialog is seen while the batch is held on its first picture;
  // letting go shows the final state to the result dialog's answer.
  FakeConverter::hold = true;
  // The result dialog (second answer) ends by its close button.
  ScriptDialogs({OnProgress([](SOUI::SHostWnd*) { FakeConverter::hold = false; }),
                 OnResult([](SOUI::SHostWnd* d) {
                   SDlgProgress* p = CMainDlg::PeekInstance()->GetProgressDialog();
                   EXPECT_EQ(p->GetSliderValue(), 100);
                   FireButton(d, L"btn_close");
                 })});
  Click(L"btn_start");
  std::vector<DialogSeen> seen = TakeDialogsSeen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].layout, L"LAYOUT:XML_PROGRESS");
  EXPECT_EQ(seen[0].pos, L"1");  // "1/3" before the first picture is done
  EXPECT_EQ(seen[0].all, L"3");
  EXPECT_EQ(seen[0].slider, 0);
  EXPECT_EQ(seen[1].layout, L"LAYOUT:XML_OUTPUT");
  EXPECT_TRUE(launcher.launches.empty());  // closed, not "前往导出文件位置"
}

TEST_F(BatchTest, StoppingKeepsTheRestPendingAndCountsThemFailed) {
  AddFiles(ThreePictures());
  ASSERT_TRUE(WaitIdle());
  FakeConverter::hold = true;
  SetMessageBoxScript({1});  // "是否停止？" confirmed
  ScriptDialogs({OnProgress([](SOUI::SHostWnd* d) {
                   // Once the first picture is being converted.
                   for (int i = 0; i < 2000 && FakeConverter::calls == 0; ++i)
                     std::this_thread::sleep_for(std::chrono::milliseconds(5));
                   FireButton(d, L"btn_no");
                 }),
                 OnResult([](SOUI::SHostWnd* d) { FireButton(d, L"btn_close"); })});
  Click(L"btn_start");
  // The progress dialog ended at once; the batch finishes its picture after.
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Lines(TakeTipDialogCalls()), std::vector<std::wstring>{L"当前有图片正在处理，|是否停止？"});
  std::vector<FileListRow> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].state, L"成功");
  EXPECT_EQ(rows[1].state, L"待处理");
  EXPECT_EQ(rows[2].state, L"待处理");
  std::vector<DialogSeen> seen = TakeDialogsSeen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].text2, L"成功1个，失败2个");
  EXPECT_EQ(FakeConverter::calls.load(), 1);
  EXPECT_FALSE(main->GetProgressDialog()->IsWindow());
}

TEST_F(BatchTest, SizeLimitTipOncePerBatch) {
  WriteBmp(pictures / "wide1.bmp", 2100, 1);
  WriteBmp(pictures / "wide2.bmp", 2100, 1);
  AddFiles({pictures / "wide1.bmp", pictures / "wide2.bmp"});
  ASSERT_TRUE(WaitIdle());
  main->OnEnlargeChanged(6);  // 400%: 8400 pixels
  for (int batch = 0; batch < 2; ++batch) {
    fs::remove(home.dataDir / "qvError.log");
    ScriptDialogs({OnResult([](SOUI::SHostWnd* d) { FireButton(d, L"btn_close"); })});
    Click(L"btn_start");
    ASSERT_TRUE(WaitIdle());
    PumpPending();
    EXPECT_EQ(Lines(TakeTipDialogCalls()),
              std::vector<std::wstring>{L"放大后的图片尺寸超出8000px限制值，请调低放大倍数。"});
    for (const FileListRow& r : Rows()) EXPECT_EQ(r.state, L"失败");
    std::string reason = WideByte2Acsi(L"   尺寸超过限制值") + "\r\n";
    EXPECT_EQ(Log(), WideByte2Acsi((pictures / "wide1.bmp").wstring()) + reason +
                         WideByte2Acsi((pictures / "wide2.bmp").wstring()) + reason);
    EXPECT_EQ(TakeDialogsSeen().at(0).text2, L"成功0个，失败2个");
  }
  EXPECT_EQ(FakeConverter::calls.load(), 0);
}

TEST_F(BatchTest, SameFileNameInTwoFoldersKeepsItsOwnResult) {
  WriteBmp(pictures / "a" / "same.bmp", 4, 4);
  WriteBmp(pictures / "bad" / "same.bmp", 4, 4);
  AddFiles({pictures / "a" / "same.bmp", pictures / "bad" / "same.bmp"});
  ASSERT_TRUE(WaitIdle());
  ScriptDialogs({OnResult([](SOUI::SHostWnd* d) { FireButton(d, L"btn_close"); })});
  Click(L"btn_start");
  std::vector<FileListRow> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, L"same.bmp");
  EXPECT_EQ(rows[0].state, L"成功");
  EXPECT_EQ(rows[1].state, L"失败");
}

TEST_F(BatchTest, OutputFolderMustBeAbsoluteAndMakeable) {
  AddFiles(ThreePictures());
  ASSERT_TRUE(WaitIdle());
  for (std::wstring folder : {std::wstring(L"relative/out"), (home.root / "no" / "such").wstring()}) {
    main->FindChildByName(L"edit_output")->SetWindowText(folder.c_str());
    Click(L"btn_start");
  }
  EXPECT_EQ(Lines(TakeTipDialogCalls()),
            (std::vector<std::wstring>(2, L"非法的文件路径！|请重新设置输出的文件夹。")));
  EXPECT_EQ(FakeConverter::calls.load(), 0);
  // A missing last level is made.
  ScriptDialogs({OnResult([](SOUI::SHostWnd* d) { FireButton(d, L"btn_close"); })});
  main->FindChildByName(L"edit_output")->SetWindowText((home.root / "made").wstring().c_str());
  Click(L"btn_start");
  EXPECT_TRUE(fs::is_directory(home.root / "made"));
  EXPECT_EQ(FakeConverter::calls.load(), 3);
}

// A folder that cannot take the result is found before the network runs, and
// the row says why; the error log keeps its fixed form. The file-size limit
// makes every write of the batch fail, as a full disk does, even for root.
TEST_F(BatchTest, AnOutputFolderThatCannotBeWrittenFailsEachPictureBeforeConverting) {
  std::vector<fs::path> files = ThreePictures();
  AddFiles(files);
  ASSERT_TRUE(WaitIdle());
  ScriptDialogs({OnResult([](SOUI::SHostWnd* d) { FireButton(d, L"btn_close"); })});
  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  void (*previousHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  const rlimit small{1024, previous.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Click(L"btn_start");
  setrlimit(RLIMIT_FSIZE, &previous);
  signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(FakeConverter::calls.load(), 0);
  for (const FileListRow& r : Rows()) EXPECT_EQ(r.state, L"失败：无法写入");
  std::string lines;
  for (const fs::path& f : files) lines += WideByte2Acsi(f.wstring() + L"   其他错误") + "\r\n";
  EXPECT_EQ(Log(), lines);
  EXPECT_EQ(TakeDialogsSeen().at(0).text2, L"成功0个，失败3个");
}

// A failure's reason may be longer than the state column: the state cell's
// tooltip holds it whole, and follows the row when the state changes.
TEST_F(MainWndTest, TheStateCellsTooltipHoldsTheWholeState) {
  const std::vector<fs::path> files = {pictures / "a.bmp", pictures / "b.bmp"};
  for (const fs::path& f : files) WriteBmp(f, 4, 4);
  AddFiles(files);
  ASSERT_TRUE(WaitIdle());
  CAdapterFileList& list = main->GetFileListAdapter();
  const std::wstring longReason = L"失败：" + std::wstring(40, L'长');
  FileListRow row = list.GetRow(0);
  row.state = longReason.c_str();
  list.SetAt(0, row);
  main->GetRoot()->UpdateLayout();
  ::UpdateWindow(main->m_hWnd);
  auto* view = main->FindChildByName2<SOUI::SListView>(L"lv_list");
  ASSERT_NE(view, nullptr);
  auto stateCell = [&](int i) -> SOUI::SWindow* {
    SOUI::SItemPanel* panel = view->GetItemPanel(i);
    return panel ? panel->FindChildByName(L"txt_state") : nullptr;
  };
  ASSERT_NE(stateCell(0), nullptr);
  ASSERT_NE(stateCell(1), nullptr);
  auto tipOf = [&](int i) { return std::wstring(stateCell(i)->GetToolTipText().c_str()); };
  EXPECT_EQ(tipOf(0), longReason);
  EXPECT_EQ(tipOf(1), list.GetRow(1).state.c_str());
  row.state = L"成功";
  list.SetAt(0, row);
  ::UpdateWindow(main->m_hWnd);
  ASSERT_NE(stateCell(0), nullptr);
  EXPECT_EQ(tipOf(0), L"成功");
}

TEST_F(BatchTest, ClearingTheListKeepsAMaximisedWindowMaximised) {
  AddFiles(ThreePictures());
  ASSERT_TRUE(WaitIdle());
  ShowWindow(main->m_hWnd, SW_MAXIMIZE);
  ASSERT_TRUE(IsZoomed(main->m_hWnd));
  SetMessageBoxScript({1});  // "是否清空整个列表？"
  Click(L"btn_empty");
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(IsZoomed(main->m_hWnd));
  EXPECT_TRUE(IsWindowVisible(main->m_hWnd));
}

TEST_F(MainWndTest, ProgressSliderInWholeNumbersAndNothingForAnEmptyBatch) {
  SDlgProgress progress;
  progress.SetBatchView();
  progress.SetTotal(100);
  ASSERT_TRUE(progress.Create(main->m_hWnd));
  progress.SendMessage(WM_INITDIALOG);
  EXPECT_EQ(progress.GetSliderValue(), 0);
  progress.SetProgress(29, 100);
  EXPECT_EQ(progress.GetSliderValue(), 29);  // not the 28 of 29 / 100 * 100
  progress.SetProgress(2, 3);
  EXPECT_EQ(progress.GetSliderValue(), 66);
  progress.SetProgress(1, 0);  // an empty batch changes nothing
  EXPECT_EQ(progress.GetSliderValue(), 66);
  progress.SendMessage(WM_CLOSE);
  EXPECT_EQ(progress.GetState(), 8);
  progress.SetProgress(3, 3);  // late progress of a closed dialog
  progress.DestroyWindow();
  EXPECT_EQ(progress.GetSliderValue(), -1);
}

}  // namespace

namespace {

// The real converter with the shipped models: a small picture comes out twice as large.
TEST_F(BatchTest, RealConverterEnlargesAPicture) {
  FakeConverter::Remove();
  fs::path art = home.dataDir / "models_rgb" / "art";
  fs::create_directories(art);
  for (const auto& entry : fs::directory_iterator(fs::path(LUMIVEX_SOURCE_DIR) / "models"))
    if (entry.path().extension() == ".json") fs::copy_file(entry.path(), art / entry.path().filename());
  WriteBmp(pictures / "small.bmp", 8, 6);
  AddFiles({pictures / "small.bmp"});
  ASSERT_TRUE(WaitIdle());
  main->OnEnlargeChanged(2);  // 200%
  ScriptDialogs({OnResult([](SOUI::SHostWnd* d) { FireButton(d, L"btn_close"); })});
  Click(L"btn_start");
  ASSERT_EQ(Rows().at(0).state, L"成功") << ReadFile(home.dataDir / "qvError.log");
  fs::path out = output / "Orvalo图片无损放大器" / "small.bmp";
  ASSERT_TRUE(fs::exists(out));
  std::string bytes = ReadFile(out);
  ASSERT_GT(bytes.size(), 26u);
  auto le32 = [&bytes](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16;
  };
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(le32(18), 16u);
  EXPECT_EQ(le32(22), 12u);
}

}  // namespace

namespace {

// With a display the program's boxes are toolkit dialogs that end by their buttons.
TEST_F(MainWndTest, ToolkitMessageBoxEndsByItsButtons) {
  SetTipDialogUsesToolkit(true);
  const std::pair<const wchar_t*, int> cases[] = {{L"btn_ok", 1}, {L"btn_no", 2}, {L"btn_close", 8}};
  for (const auto& [button, code] : cases) {
    std::wstring name = button;
    ScriptDialogs({DialogAnswer{L"LAYOUT:XML_TIP", [name](SOUI::SHostWnd* d) {
                                  EXPECT_EQ(d->FindChildByName(L"btn_ok")->GetWindowText(), L"下载软件");
                                  FireButton(d, name.c_str());
                                }}});
    TipDialogRequest box;
    box.parent = main->m_hWnd;
    box.line1 = L"检测到程序不完整，请重新下载安装！";
    box.okText = L"下载软件";
    EXPECT_EQ(RunTipDialog(box), code) << name;
    EXPECT_EQ(TakeDialogsSeen().size(), 1u);
  }
  SetTipDialogUsesToolkit(false);
}

}  // namespace

namespace {

SOUI::SWindow* RemoveButtonOfRow(CMainDlg* main, int row) {
  auto* list = main->FindChildByName2<SOUI::SListView>(L"lv_list");
  SOUI::SItemPanel* panel = list ? list->GetItemPanel(row) : nullptr;
  return panel ? panel->FindChildByName(L"btn_remove") : nullptr;
}

// No row can be removed while the newest picture is still being read.
TEST_F(MainWndTest, RemoveButtonsWaitForTheNewestPicture) {
  WriteBmp(pictures / "a.bmp", 2, 2);
  WriteBmp(pictures / "b.bmp", 2, 2);
  AddFiles({pictures / "a.bmp"});
  ASSERT_TRUE(WaitIdle());
  ::UpdateWindow(main->m_hWnd);
  ASSERT_NE(RemoveButtonOfRow(main, 0), nullptr);
  EXPECT_FALSE(RemoveButtonOfRow(main, 0)->IsDisabled());
  AddFiles({pictures / "b.bmp"});
  ::UpdateWindow(main->m_hWnd);
  if (main->GetEventQueue()->GetCount() > 0) {  // b is still being read
    EXPECT_TRUE(RemoveButtonOfRow(main, 0)->IsDisabled());
  }
  ASSERT_TRUE(WaitIdle());
  ::UpdateWindow(main->m_hWnd);
  EXPECT_FALSE(RemoveButtonOfRow(main, 0)->IsDisabled());
  EXPECT_FALSE(RemoveButtonOfRow(main, 1)->IsDisabled());
  // A remove click the user declines leaves the list as it is.
  SetMessageBoxScript({2});
  RemoveButtonOfRow(main, 1)->FireCommand();
  EXPECT_EQ(Rows().size(), 2u);
  SetMessageBoxScript({1});
  RemoveButtonOfRow(main, 1)->FireCommand();
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0].name, L"a.bmp");
  EXPECT_EQ(Lines(TakeTipDialogCalls()), std::vector<std::wstring>(2, L"是否从列表中移除该图片？"));
}

}  // namespace

namespace {

TEST_F(MainWndTest, StyleListStyleAndOutputFolderControls) {
  Click(L"radio_photo");
  EXPECT_EQ(main->GetConvertSettings().modelFolder, GetPhotoModelDir());
  Click(L"radio_art");
  EXPECT_EQ(main->GetConvertSettings().modelFolder, GetArtModelDir());

  auto* tab = main->FindChildByName2<SOUI::STabCtrl>(L"tab_listStyle");
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->GetCurSel(), 1);
  Click(L"btn_listStyleChange");
  EXPECT_EQ(tab->GetCurSel(), 0);
  Click(L"btn_listStyleChange");
  EXPECT_EQ(tab->GetCurSel(), 1);

  // The box starts with Downloads; a cancelled picker keeps it, a picked folder replaces it.
  SOUI::SWindow* box = Find(L"edit_output");
  EXPECT_EQ(box->GetWindowText(), GetDownloadsDir());
  std::vector<std::wstring> answer;
  SetGtkChooseFilesHook([&answer](const GtkChooseFilesRequest& r) {
    EXPECT_TRUE(r.folders);
    return answer;
  });
  Click(L"btn_selectOutpath");
  EXPECT_EQ(box->GetWindowText(), GetDownloadsDir());
  const std::wstring picked = (home.root / "picked").wstring();
  fs::create_directories(home.root / "picked");
  answer = {picked};
  Click(L"btn_selectOutpath");
  EXPECT_EQ(box->GetWindowText(), picked.c_str());
  EXPECT_EQ(box->GetToolTipText(), picked.c_str());

  // Opening: the folder as written; nothing for an empty box.
  Click(L"btn_openOutpath");
  ASSERT_EQ(launcher.launches.size(), 1u);
  EXPECT_EQ(launcher.launches[0].back(), (home.root / "picked").string());
  box->SetWindowText(L"");
  Click(L"btn_openOutpath");
  EXPECT_EQ(launcher.launches.size(), 1u);
}

}  // namespace

namespace {

// The list header keeps its columns above the rows' columns, with or without a scroll bar.
TEST_F(MainWndTest, ListHeaderStopsShortOfTheScrollBar) {
  std::vector<fs::path> files;
  for (int i = 0; i < 2; ++i) {
    files.push_back(pictures / ("p" + std::to_string(i) + ".bmp"));
    WriteBmp(files.back(), 2, 2);
  }
  AddFiles(files);
  ASSERT_TRUE(WaitIdle());
  ::UpdateWindow(main->m_hWnd);
  SOUI::SWindow* header = Find(L"header_lv");
  SOUI::SWindow* list = Find(L"lv_list");
  ASSERT_TRUE(header && list);
  EXPECT_EQ(header->GetWindowRect().right, list->GetWindowRect().right);
  files.clear();
  for (int i = 2; i < 24; ++i) {
    files.push_back(pictures / ("p" + std::to_string(i) + ".bmp"));
    WriteBmp(files.back(), 2, 2);
  }
  AddFiles(files);
  ASSERT_TRUE(WaitIdle());
  ::UpdateWindow(main->m_hWnd);
  EXPECT_EQ(header->GetWindowRect().right, list->GetWindowRect().right - 16);
}

}  // namespace

namespace {

// The result dialog's three forms: size, buttons, icon, and the end code of
// each button.
TEST_F(MainWndTest, ResultDialogFormsAndEndCodes) {
  struct Case {
    int compact, success;
    int width, height;
    bool cancelShown;
    const wchar_t* okText;
    int okWidth;
    const wchar_t* icon;
    const wchar_t* press;
    INT_PTR code;
  } cases[] = {
      {1, 1, 330, 260, false, L"前往导出文件位置", 120, L"_skin.icon.success", L"btn_close", IDCLOSE},
      {1, 1, 330, 260, false, L"前往导出文件位置", 120, L"_skin.icon.success", L"btn_dir_ok", IDOK},
      {0, 0, 360, 237, true, L"联系客服", 80, L"_skin.icon.fail", L"btn_dir_ok", IDOK},
      {0, 0, 360, 237, true, L"联系客服", 80, L"_skin.icon.fail", L"btn_dir_cancel", IDCANCEL},
      {0, 1, 360, 237, false, L"前往导出文件位置", 120, L"_skin.icon.success", L"btn_dir_ok", IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.compact << "," << c.success << " " << c.press);
    ScriptDialogs({OnResult([&c](SOUI::SHostWnd* d) {
      d->GetRoot()->UpdateLayout();
      RECT rc{};
      ::GetWindowRect(d->m_hWnd, &rc);
      EXPECT_EQ(rc.right - rc.left, c.width);
      EXPECT_EQ(rc.bottom - rc.top, c.height);
      EXPECT_EQ(d->FindChildByName(L"btn_dir_cancel")->IsVisible(), c.cancelShown);
      SOUI::SWindow* ok = d->FindChildByName(L"btn_dir_ok");
      EXPECT_EQ(ok->GetWindowText(), c.okText);
      RECT okRect = ok->GetWindowRect();
      EXPECT_EQ(okRect.right - okRect.left, c.okWidth);
      auto* icon = d->FindChildByName2<SOUI::SImageWnd>(L"img_skin");
      ASSERT_TRUE(icon && icon->GetSkin());
      EXPECT_EQ(std::wstring(icon->GetSkin()->GetName()), c.icon);
      EXPECT_EQ(d->FindChildByName(L"flush_str1")->GetWindowText(), L"导出成功");
      EXPECT_EQ(d->FindChildByName(L"flush_str2")->GetWindowText(), L"成功1个，失败0个");
      FireButton(d, c.press);
    })});
    SDlgOutPut result(L"导出成功", L"成功1个，失败0个", c.compact, c.success);
    EXPECT_EQ(result.DoModal(main->m_hWnd), c.code);
    EXPECT_EQ(TakeDialogsSeen().size(), 1u);
  }
}

}  // namespace

namespace {

// What each picker asks the file chooser for: several pictures with the four
// file types, several folders, or one output folder.
TEST_F(MainWndTest, PickersAskForWhatEachButtonNeeds) {
  std::vector<GtkChooseFilesRequest> requests;
  SetGtkChooseFilesHook([&requests](const GtkChooseFilesRequest& r) {
    requests.push_back(r);
    return std::vector<std::wstring>();  // cancelled: nothing happens
  });
  for (const wchar_t* button : {L"btn_addFile", L"btn_addFolder", L"btn_selectOutpath"}) Click(button);
  ASSERT_EQ(requests.size(), 3u);
  std::vector<std::wstring> filters;
  for (const GtkFileFilterSpec& f : requests[0].filters) filters.push_back(f.name + L" " + f.patterns);
  EXPECT_EQ(filters, (std::vector<std::wstring>{L"ALL *.*", L"JPG *.jpg;*.jpeg", L"PNG *.png", L"BMP *.bmp"}));
  EXPECT_TRUE(requests[0].multiple);
  EXPECT_FALSE(requests[0].folders);
  EXPECT_TRUE(requests[1].multiple);
  EXPECT_TRUE(requests[1].folders);
  EXPECT_TRUE(requests[1].filters.empty());
  EXPECT_FALSE(requests[2].multiple);
  EXPECT_TRUE(requests[2].folders);
  for (const GtkChooseFilesRequest& r : requests) EXPECT_EQ(r.parent, main->m_hWnd);
  EXPECT_TRUE(TakeTipDialogCalls().empty());
  EXPECT_TRUE(Rows().empty());
}

}  // namespace

namespace {

// Each picker says what it picks, and the output folder's picker opens at the
// folder the box holds.
TEST_F(MainWndTest, PickersAreTitledAndTheOutputPickerOpensAtTheOutputFolder) {
  std::vector<GtkChooseFilesRequest> requests;
  SetGtkChooseFilesHook([&requests](const GtkChooseFilesRequest& r) {
    requests.push_back(r);
    return std::vector<std::wstring>();
  });
  const std::wstring output = (home.root / "out").wstring();
  Find(L"edit_output")->SetWindowText(output.c_str());
  for (const wchar_t* button : {L"btn_addFile", L"btn_addFolder", L"btn_selectOutpath"}) Click(button);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].title, L"添加文件");
  EXPECT_EQ(requests[1].title, L"添加文件夹");
  EXPECT_EQ(requests[2].title, L"选择导出目录");
  EXPECT_EQ(requests[2].folder, output);
}

}  // namespace
