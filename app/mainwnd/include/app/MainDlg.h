// The main window: a process-wide singleton on "LAYOUT:XML_MAINWND" that owns
// the picture store, the two list adapters, the event queue, the current
// settings, the wait overlay and the progress dialog of the last batch.
// Everything here runs on the UI thread (workers only send it messages), but
// for SetLastOutputPath, which the batch thread calls before each picture.
// Its methods are defined by job in app/mainwnd/src/MainDlg*.cpp.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "app/FileListAdapters.h"
#include "app/FileDrop.h"
#include "engine/ConvertSettings.h"
#include "engine/EngineHost.h"
#include "engine/ImgEvtManager.h"
#include "engine/ThumbnailStore.h"
#include "app/SDlgBase.h"
#include "controls/SCtrlPart.h"

namespace SOUI {
class SImageWnd;
class SListView;
class STileView;
class IBitmap;
}  // namespace SOUI

class SDlgProgress;
class SPartCaption;
class SDlgLoading;
class SPartBottom;

// On the program's dialog base for its part fan-out: what its own map leaves
// of WM_COMMAND, WM_COPYDATA and WM_USER and above reaches the caption part,
// then the bottom part. It is never run modally, so never on the dialog stack.
class CMainDlg : public SOUI::SDlgBase,
                 public IListItemClickListener,
                 public IFileDropHandler,
                 public IEngineHost {
 public:
  // The first call creates, initialises, centres and shows the window.
  static CMainDlg* GetInstance();
  // The object without creating it (null before the first GetInstance).
  static CMainDlg* PeekInstance();
  // Tests: drops the object once its window is gone and no event runs.
  static void DeleteInstance();

  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                            DWORD dwMsgMapID = 0) override;

  LRESULT OnInitDialog();
  void UpdatePreview();
  void RefreshListInfo();
  void ShowWaitOverlay(int mode);

  // Adding pictures.
  void OnAddFiles();
  void OnAddFolder();
  bool AddPicture(const SOUI::SStringW& path);
  int AddFolderRecursive(const SOUI::SStringW& folder);
  void OnFileDrop(HDROP drop) override;

  // Running a batch.
  void OnStart();
  void StartBatch();
  LRESULT OnImgLoaded(wchar_t* path, int ok);
  LRESULT OnShowTip(const wchar_t* text);
  LRESULT OnEventDone(int count, int kind);
  LRESULT OnBatchProgress(int index);
  LRESULT OnItemResult(wchar_t* path, int ok);
  LRESULT OnErrorLog(wchar_t* path, int kind);
  void ShowResult(int converted);
  void RemoveRowByPath(const SOUI::SStringW& path);

  // Closing, clearing, removing and stopping.
  void OnClose();
  void OnClearList();
  void ClearList() override;
  bool OnItemClick(int index) override { return true; }
  // Asks, then removes the picture the index names in both the list and the
  // store; an index that names no such picture asks nothing.
  bool OnItemRemove(int index) override;
  // Removes the picture's row and its store item; false when neither holds it.
  bool RemovePicture(const SOUI::SStringW& path);
  bool ConfirmStop();

  // Settings and the output folder.
  void OnSelectOutputFolder();
  void OnOpenOutputFolder();
  void OnListStyleChange();
  void OnSelectionChanged(int index);
  void OnNoiseChanged(int index);
  void OnEnlargeChanged(int index);

  void SetLastOutputPath(const SOUI::SStringW& path) override;
  SOUI::SStringW GetLastOutputPath();

  // Read access for the shell's own checks and tests.
  SPartCaption* GetCaptionPart() { return captionHandler_.get(); }
  SPartBottom* GetBottomPart() { return bottomHandler_.get(); }
  const ConvertSettings& GetConvertSettings() const { return settings_; }
  ThumbnailStore& GetStore() { return store_; }
  CImgEvtManager* GetEventQueue() { return events_.get(); }
  CAdapterFileList& GetFileListAdapter() { return *fileList_; }
  SDlgProgress* GetProgressDialog() { return progress_.get(); }
  SDlgLoading* GetWaitOverlay() { return loading_.get(); }
  bool IsInitialised() const { return initialised_ != 0; }

 protected:
  BOOL _HandleEvent(SOUI::EventArgs* evt) override;

 private:
  // Construction (MainDlg.cpp).
  CMainDlg();
  ~CMainDlg() override;
  void InitControls();
  void InitModel();
  void RegisterDropTargets();

  // The window itself (MainDlgWindow.cpp).
  void OnSize(UINT kind);
  // The parent of a new modal dialog: the innermost modal dialog open over
  // the main window (a box, or the running progress dialog), else the main
  // window. A dialog under another so takes no input until it is on top.
  HWND ModalParent();
  void BringBackMainWindow();

  // The picture list (MainDlgPictureList.cpp).
  void SelectInViews(int index);
  // Selects the picture in both views (without selection events), shows its
  // preview and keeps its paths in the settings: all follow the selection.
  void SelectPicture(int index);
  void ShowMainPage(int page);
  FileListRow RowForItem(const PictureItem& item, const SOUI::SStringW& state) const;

  // The batch (MainDlgBatch.cpp).
  // Ends the stop question, when one is open, as declined.
  void EndStopQuestion();

  // The settings (MainDlgSettings.cpp).
  void SetOutputBox(const SOUI::SStringW& text);

  int initialised_ = 0;
  SOUI::SCtrlPart* captionPart_ = nullptr;
  SOUI::SCtrlPart* bottomPart_ = nullptr;
  std::unique_ptr<SPartCaption> captionHandler_;
  std::unique_ptr<SPartBottom> bottomHandler_;
  int refused_ = 0;
  SOUI::SImageWnd* previewImage_ = nullptr;
  SOUI::SWindow* previewFrame_ = nullptr;
  SOUI::IBitmap* previewBitmap_ = nullptr;
  SOUI::SListView* listView_ = nullptr;
  SOUI::STileView* tileView_ = nullptr;
  ThumbnailStore store_;
  std::unique_ptr<CImgEvtManager> events_;
  ConvertSettings settings_;
  CAdapterFileList* fileList_;
  CAdapterThumGrid* thumbGrid_;
  SOUI::SWindow* outputBox_ = nullptr;
  std::unique_ptr<SDlgProgress> progress_;
  std::unique_ptr<SDlgLoading> loading_;
  int sizeTipShown_ = 0;
  int stopQuestionAt_ = -1;  // the open stop question's place on the dialog stack
  SOUI::SStringW lastOutputPath_;
  std::mutex lastOutputMutex_;
  CDropTarget dropTarget_;
};
