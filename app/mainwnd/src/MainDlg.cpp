// The main window: construction, controls, settings, the list and preview,
// adding pictures, running a batch, closing, clearing and stopping.
#include "app/MainDlg.h"

#include <cstdio>
#include <cwchar>

#include "app/ModalDlgStack.h"
#include "app/NotifyCommands.h"
#include "app/SDlgLoading.h"
#include "app/SDlgOutPut.h"
#include "app/SDlgProgress.h"
#include "app/SPartCaption.h"
#include "app/SPartBottom.h"
#include "app/StartupSteps.h"
#include "app/TipDialog.h"
#include "engine/WorkerMessages.h"
#include "foundation/MainWnd.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextConvert.h"
#include "foundation/WideFormat.h"
#include "foundation/WindowUtil.h"
#include "soui/IBitmap.h"
#include "soui/SEvents.h"
#include "soui/SWnd.h"
#include "soui/controls/SComboBox.h"
#include "soui/controls/SCommonControls.h"
#include "soui/controls/SListView.h"
#include "soui/controls/STabCtrl.h"
#include "win32/file_dialog.h"
#include "win32/files.h"
#include "win32/msgbox.h"
#include "win32/shell.h"

using SOUI::SStringW;
using SOUI::SWindow;

namespace {

CMainDlg* g_mainDlg = nullptr;

const wchar_t kLoading[] = L"加载中...";
const wchar_t kPending[] = L"待处理";

// Noise levels and enlargements by combo-box index.
const int32_t kNoiseLevels[] = {-1, 0, 1, 2, 3};
const double kScaleRatios[] = {1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0};

bool NameIs(SOUI::EventArgs* evt, const wchar_t* name) {
  return evt->nameFrom && std::wcscmp(evt->nameFrom, name) == 0;
}

// Every file a folder holds, with links to folders left alone.
bool IsRealFolder(const WIN32_FIND_DATAW& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool IsLinkToFolder(const SStringW& path, const WIN32_FIND_DATAW& data) {
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  DWORD target = GetFileAttributesW(path.c_str());
  return target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

// ---- Construction ------------------------------------------------------------

CMainDlg::CMainDlg()
    : SOUI::SDlgBase(L"LAYOUT:XML_MAINWND"), fileList_(new CAdapterFileList()), thumbGrid_(new CAdapterThumGrid()) {}

CMainDlg::~CMainDlg() {
  if (previewBitmap_) previewBitmap_->Release();
  fileList_->Release();
  thumbGrid_->Release();
}

CMainDlg* CMainDlg::GetInstance() {
  if (!g_mainDlg) {
    g_mainDlg = new CMainDlg();
    if (g_mainDlg->Create(nullptr)) {
      SetMainWndHandle(g_mainDlg->m_hWnd);
      g_mainDlg->SendMessage(WM_INITDIALOG);
      g_mainDlg->CenterWindow();
      g_mainDlg->ShowWindow(SW_SHOWNORMAL);
    }
  }
  return g_mainDlg;
}

CMainDlg* CMainDlg::PeekInstance() { return g_mainDlg; }

void CMainDlg::DeleteInstance() {
  if (!g_mainDlg) return;
  if (g_mainDlg->IsWindow()) g_mainDlg->DestroyWindow();
  delete g_mainDlg;
  g_mainDlg = nullptr;
}

LRESULT CMainDlg::OnInitDialog() {
  captionPart_ = FindChildByName2<SOUI::SCtrlPart>(L"part_caption");
  bottomPart_ = FindChildByName2<SOUI::SCtrlPart>(L"part_bottom");
  if (captionPart_) AddPart(captionPart_);
  if (bottomPart_) AddPart(bottomPart_);
  if (captionPart_) {
    captionHandler_ = std::make_unique<SPartCaption>(this, captionPart_);
    captionPart_->SetPartHandler(captionHandler_.get());  // runs its OnInit
  }
  if (bottomPart_) {
    // Loads the advertising module: the process ends here when it is missing.
    bottomHandler_ = std::make_unique<SPartBottom>(this, bottomPart_);
    bottomPart_->SetPartHandler(bottomHandler_.get());  // runs its OnInit
  }
  InitControls();
  InitModel();
  RegisterDropTargets();
  initialised_ = 1;
  return 0;
}

void CMainDlg::InitControls() {
  previewImage_ = FindChildByName2<SOUI::SImageWnd>(L"img_preview");
  previewFrame_ = FindChildByName(L"bg_preview");
  listView_ = FindChildByName2<SOUI::SListView>(L"lv_list");
  if (listView_) {
    fileList_->SetListener(this);
    fileList_->SetHeader(FindChildByName(L"header_lv"));
    listView_->SetAdapter(fileList_);
  }
  tileView_ = FindChildByName2<SOUI::STileView>(L"tv_thumb");
  if (tileView_) {
    thumbGrid_->SetStore(&store_);
    thumbGrid_->SetListener(this);
    tileView_->SetAdapter(thumbGrid_);
  }
  outputBox_ = FindChildByName(L"edit_output");
}

void CMainDlg::InitModel() {
  if (previewBitmap_) {
    previewBitmap_->Release();
    previewBitmap_ = nullptr;
  }
  events_ = std::make_unique<CImgEvtManager>(&store_, this);
  SetLastOutputPath(SStringW());
  SetOutputBox(GetDownloadsDir());
  loading_ = std::make_unique<SDlgLoading>();
  if (loading_->Create(m_hWnd)) {
    loading_->SendMessage(WM_INITDIALOG);
    loading_->CenterWindow(m_hWnd);
    loading_->ShowWindow(SW_HIDE);
  }
}

void CMainDlg::RegisterDropTargets() {
  dropTarget_.SetHost(this);
  dropTarget_.SetHandler(this);
  if (listView_) dropTarget_.AddTarget(listView_->GetSwnd());
  if (tileView_) dropTarget_.AddTarget(tileView_->GetSwnd());
  for (int id : {2001, 2002, 2003}) {
    if (SWindow* w = FindChildByID(id)) dropTarget_.AddTarget(w->GetSwnd());
  }
}

void CMainDlg::SetOutputBox(const SStringW& text) {
  if (!outputBox_) return;
  outputBox_->SetWindowText(text.c_str());
  outputBox_->SetToolTipText(text.c_str());
}

// ---- Messages and events -----------------------------------------------------

BOOL CMainDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                    DWORD dwMsgMapID) {
  switch (uMsg) {
    case WM_CREATE:
      if (FAILED(RegisterDragDrop(hWnd, &dropTarget_))) {
        MessageBoxW(nullptr, L"Error:主窗口无法注册拖拽", L"提示", MB_OK);
      }
      break;
    case WM_SIZE:
      if (initialised_) {
        OnSize(static_cast<UINT>(wParam));
        return TRUE;
      }
      break;
    case WM_CLOSE:
      OnClose();
      lResult = 0;
      return TRUE;
    case WM_INITDIALOG:
      lResult = OnInitDialog();
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wParam) == 0 && LOWORD(wParam) == ID_SHOW_MAIN) {
        if (IsWindowVisible()) {
          ShowWindow(SW_HIDE);
        } else {
          // Shown, restored when minimised, brought to the front and the top.
          RaiseWindowToTop(m_hWnd);
        }
        lResult = 0;
        return TRUE;
      }
      if (HIWORD(wParam) == 0 && LOWORD(wParam) == ID_APP_EXIT) {
        OnClose();
        lResult = 0;
        return TRUE;
      }
      break;
    case WM_DESTROY:
      RevokeDragDrop(hWnd);
      if (GetMainWndHandle() == hWnd) SetMainWndHandle(nullptr);
      break;
    case WM_IMG_LOADED:
      lResult = OnImgLoaded(reinterpret_cast<wchar_t*>(wParam), static_cast<int>(lParam));
      return TRUE;
    case WM_SHOW_TIP:
      lResult = OnShowTip(reinterpret_cast<const wchar_t*>(wParam));
      return TRUE;
    case WM_EVENT_DONE:
      lResult = OnEventDone(static_cast<int>(wParam), static_cast<int>(lParam));
      return TRUE;
    case WM_BATCH_PROGRESS:
      lResult = OnBatchProgress(static_cast<int>(wParam));
      return TRUE;
    case WM_BATCH_STOP:
      if (events_ && events_->GetCount() > 0) events_->converter.Stop();
      lResult = 0;
      return TRUE;
    case WM_SIZE_LIMIT_TIP:
      if (sizeTipShown_ == 0) {
        sizeTipShown_ = 1;
        RunTipDialog(ModalParent(), L"放大后的图片尺寸超出8000px限制值，请调低放大倍数。");
      }
      lResult = 0;
      return TRUE;
    case WM_ITEM_RESULT:
      lResult = OnItemResult(reinterpret_cast<wchar_t*>(wParam), static_cast<int>(lParam));
      return TRUE;
    case WM_ERROR_LOG:
      lResult = OnErrorLog(reinterpret_cast<wchar_t*>(wParam), static_cast<int>(lParam));
      return TRUE;
    default:
      break;
  }
  return SDlgBase::HandleMessage(hWnd, uMsg, wParam, lParam, lResult);
}

BOOL CMainDlg::_HandleEvent(SOUI::EventArgs* evt) {
  const int id = evt->GetID();
  if (id == SOUI::EVT_CMD) {
    struct Command {
      const wchar_t* name;
      void (*run)(CMainDlg*);
    };
    static const Command commands[] = {
        {L"btn_close", [](CMainDlg* d) { d->OnClose(); }},
        {L"btn_min", [](CMainDlg* d) { d->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }},
        {L"btn_max", [](CMainDlg* d) { d->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0); }},
        {L"btn_restore", [](CMainDlg* d) { d->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0); }},
        {L"btn_addFile", [](CMainDlg* d) { d->OnAddFiles(); }},
        {L"btn_drop", [](CMainDlg* d) { d->OnAddFiles(); }},
        {L"btn_addFolder", [](CMainDlg* d) { d->OnAddFolder(); }},
        {L"btn_start", [](CMainDlg* d) { d->OnStart(); }},
        {L"radio_art", [](CMainDlg* d) { d->settings_.modelFolder = GetArtModelDir(); }},
        {L"radio_photo", [](CMainDlg* d) { d->settings_.modelFolder = GetPhotoModelDir(); }},
        {L"btn_listStyleChange", [](CMainDlg* d) { d->OnListStyleChange(); }},
        {L"btn_openOutpath", [](CMainDlg* d) { d->OnOpenOutputFolder(); }},
        {L"btn_selectOutpath", [](CMainDlg* d) { d->OnSelectOutputFolder(); }},
        {L"btn_empty", [](CMainDlg* d) { d->OnClearList(); }},
    };
    for (const Command& c : commands) {
      if (NameIs(evt, c.name)) {
        evt->handled++;
        c.run(this);
        return TRUE;
      }
    }
  } else if (id == SOUI::EVT_LV_SELCHANGED && (NameIs(evt, L"lv_list") || NameIs(evt, L"tv_thumb"))) {
    evt->handled++;
    OnSelectionChanged(static_cast<SOUI::EventLVSelChanged*>(evt)->iNewSel);
    return TRUE;
  } else if (id == SOUI::EVT_CB_SELCHANGE && NameIs(evt, L"com_noise")) {
    evt->handled++;
    OnNoiseChanged(static_cast<SOUI::EventCBSelChange*>(evt)->nCurSel);
    return TRUE;
  } else if (id == SOUI::EVT_CB_SELCHANGE && NameIs(evt, L"com_enlarge")) {
    evt->handled++;
    OnEnlargeChanged(static_cast<SOUI::EventCBSelChange*>(evt)->nCurSel);
    return TRUE;
  }
  return SDlgBase::_HandleEvent(evt);
}

void CMainDlg::OnSize(UINT kind) {
  SWindow* maxButton = FindChildByName(L"btn_max");
  SWindow* restoreButton = FindChildByName(L"btn_restore");
  if (maxButton && restoreButton) {
    if (kind == SIZE_MAXIMIZED) {
      restoreButton->SetVisible(TRUE, TRUE);
      maxButton->SetVisible(FALSE, TRUE);
    } else if (kind == SIZE_RESTORED) {
      restoreButton->SetVisible(FALSE, TRUE);
      maxButton->SetVisible(TRUE, TRUE);
    }
  }
  RECT rc{};
  ::GetClientRect(m_hWnd, &rc);
  LRESULT ignored = 0;
  SDlgBase::HandleMessage(m_hWnd, WM_SIZE, kind, MAKELPARAM(rc.right, rc.bottom), ignored);
  RefreshListInfo();
}

// ---- Settings, list and preview ------------------------------------------------

void CMainDlg::OnNoiseChanged(int index) {
  if (index < 0) {
    if (auto* combo = FindChildByName2<SOUI::SComboBox>(L"com_noise")) combo->SetCurSel(0);
    index = 0;
  }
  if (index < static_cast<int>(std::size(kNoiseLevels))) settings_.noiseLevel = kNoiseLevels[index];
}

void CMainDlg::OnEnlargeChanged(int index) {
  if (index < 0) {
    if (auto* combo = FindChildByName2<SOUI::SComboBox>(L"com_enlarge")) combo->SetCurSel(0);
    index = 0;
  }
  if (index < static_cast<int>(std::size(kScaleRatios))) settings_.scaleRatio = kScaleRatios[index];
}

void CMainDlg::OnListStyleChange() {
  auto* tab = FindChildByName2<SOUI::STabCtrl>(L"tab_listStyle");
  if (!tab) return;
  if (tab->GetCurSel() == 1) {
    tab->SetCurSel(0);
    thumbGrid_->notifyDataSetChanged();
  } else {
    tab->SetCurSel(1);
    fileList_->notifyDataSetChanged();
  }
}

void CMainDlg::OnOpenOutputFolder() {
  if (!outputBox_) return;
  SStringW text = outputBox_->GetWindowText();
  if (text.IsEmpty()) return;
  ShellExecuteW(m_hWnd, L"explore", text.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CMainDlg::OnSelectOutputFolder() {
  if (!outputBox_) return;
  SStringW text = outputBox_->GetWindowText();
  std::vector<std::wstring> picked = GtkChooseFiles(m_hWnd, L"选择导出目录", {}, false, true, text.c_str());
  if (!picked.empty()) text = SStringW(picked.front().c_str());
  SetOutputBox(text);
}

void CMainDlg::SelectInViews(int index) {
  if (listView_) listView_->SetSel(index, FALSE);
  if (tileView_) tileView_->SetSel(index, FALSE);
}

void CMainDlg::OnSelectionChanged(int index) { SelectPicture(index); }

void CMainDlg::SelectPicture(int index) {
  SelectInViews(index);
  UpdatePreview();
  PictureItem item = store_.GetAt(index);
  settings_.selectedSource = item.sourcePath;
  settings_.selectedPreview = item.previewPath;
}

void CMainDlg::UpdatePreview() {
  PictureItem item = store_.GetAt(listView_ ? listView_->GetSel() : -1);
  if (store_.GetCount() == 0) return;
  if (previewBitmap_) {
    if (previewImage_) previewImage_->SetImage(nullptr);
    previewBitmap_->Release();
    previewBitmap_ = nullptr;
  }
  if (!item.previewPath.IsEmpty() && PathFileExistsW(item.previewPath.c_str())) {
    if (previewFrame_) previewFrame_->SetAttribute(L"skin", L"_skin.bg_black_background", FALSE);
    previewBitmap_ = SOUI::LoadBitmapFromFile(item.previewPath.c_str());
  } else if (previewFrame_) {
    previewFrame_->SetAttribute(L"skin", L"_skin.bg_empty_background", FALSE);
  }
  if (previewImage_) previewImage_->SetImage(previewBitmap_);
  if (previewFrame_) previewFrame_->Invalidate();
}

void CMainDlg::RefreshListInfo() {
  if (SWindow* label = FindChildByName(L"text_filenum")) {
    label->SetWindowText(FormatWide(L"源图片文件（%d）", store_.GetCount()).c_str());
  }
  SWindow* header = FindChildByName(L"header_lv");
  if (!header || !listView_) return;
  // A page switched just now is laid out only before the next paint: measure the list as it will be.
  GetRoot()->UpdateLayout();
  int minPos = 0, maxPos = 0;
  listView_->GetScrollRange(TRUE, &minPos, &maxPos);
  RECT client = listView_->GetClientRect();
  bool scrollBar = maxPos > client.bottom - client.top;
  header->SetAttribute(L"pos", scrollBar ? L"0,[0,-16,[41" : L"0,[0,-0,[41", FALSE);
  header->SetAttribute(L"padding", L"0,0,-2,0", FALSE);
  header->RequestRelayout();
}

void CMainDlg::ShowMainPage(int page) {
  if (auto* tab = FindChildByName2<SOUI::STabCtrl>(L"tab_main")) tab->SetCurSel(page);
}

FileListRow CMainDlg::RowForItem(const PictureItem& item, const SStringW& state) const {
  FileListRow row;
  row.path = item.sourcePath;
  row.name = item.fileName;
  wchar_t dims[48];
  std::swprintf(dims, 48, L"%u*%u", item.width, item.height);
  row.dimensions = dims;
  row.size = item.sizeText;
  row.state = state;
  row.code = 1;
  return row;
}

// ---- Adding pictures -------------------------------------------------------------

bool CMainDlg::AddPicture(const SStringW& path) {
  int existing = store_.IndexOf(path);
  if (existing >= 0) {
    SelectPicture(existing);
    return true;
  }
  PictureItem item(path, GetDataTempDir());
  if (!item.supported) {
    ++refused_;
    return false;
  }
  ShowMainPage(1);
  store_.Add(item);
  FileListRow row;
  // Rows are keyed by the source path, so the name column shows the file name from the start.
  row.path = item.sourcePath;
  row.name = item.fileName;
  row.dimensions = kLoading;
  row.size = kLoading;
  row.state = kPending;
  row.code = 0;
  fileList_->AddRow(row);
  fileList_->notifyDataSetChanged();
  SelectPicture(store_.GetCount() - 1);
  RefreshListInfo();
  events_->AppendEvent(ImgEvent{EVT_LOAD_FILE, item.sourcePath});
  events_->RunNextEvent();
  return true;
}

void CMainDlg::OnAddFiles() {
  std::vector<std::wstring> picked = GtkChooseFiles(
      m_hWnd, L"添加文件", {{L"ALL", L"*.*"}, {L"JPG", L"*.jpg;*.jpeg"}, {L"PNG", L"*.png"}, {L"BMP", L"*.bmp"}}, true,
      false);
  if (picked.empty()) return;
  refused_ = 0;
  int added = 0;
  for (const std::wstring& path : picked) added += AddPicture(SStringW(path.c_str())) ? 1 : 0;
  int total = static_cast<int>(picked.size());
  if (added != total) RunTipDialog(ModalParent(), FormatWide(L"有%d个不支持的文件格式无法载入！", total - added).c_str());
}

void CMainDlg::OnAddFolder() {
  std::vector<std::wstring> picked = GtkChooseFiles(m_hWnd, L"添加文件夹", {}, true, true);
  if (picked.empty()) return;
  refused_ = 0;
  int total = 0;
  for (const std::wstring& folder : picked) total += AddFolderRecursive(SStringW(folder.c_str()));
  if (total == refused_) {
    RunTipDialog(ModalParent(), L"文件夹中没有可支持的图片格式！");
  } else if (refused_ > 0) {
    RunTipDialog(ModalParent(), FormatWide(L"选中的文件夹中有%d个不支持的文件！", refused_).c_str());
  }
}

int CMainDlg::AddFolderRecursive(const SStringW& folder) {
  SStringW base = folder;
  if (base.IsEmpty() || base.c_str()[base.GetLength() - 1] != L'/') base += L"/";
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((base + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do {
    if (std::wcscmp(data.cFileName, L".") == 0 || std::wcscmp(data.cFileName, L"..") == 0) continue;
    SStringW path = base + data.cFileName;
    if (IsRealFolder(data)) {
      count += AddFolderRecursive(path);
    } else if (!IsLinkToFolder(path, data)) {
      // A link to a folder is not walked: it could lead anywhere, even back here.
      AddPicture(path);
      ++count;
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return count;
}

void CMainDlg::OnFileDrop(HDROP drop) {
  UINT entries = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  refused_ = 0;
  int total = 0;
  bool lastWasFolder = false;
  for (UINT i = 0; i < entries; ++i) {
    UINT length = DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0) break;
    std::wstring buffer(length + 1, L'\0');
    if (DragQueryFileW(drop, i, buffer.data(), length + 1) == 0) break;
    SStringW path(buffer.c_str());
    if (PathIsDirectoryW(path.c_str())) {
      lastWasFolder = true;
      total += AddFolderRecursive(path);
      if (store_.GetCount() > 0) ShowMainPage(1);
    } else {
      lastWasFolder = false;
      if (AddPicture(path)) ++total;
    }
  }
  if (lastWasFolder && refused_ > 0) {
    RunTipDialog(ModalParent(), FormatWide(L"该目录下有%d个不支持的文件！", refused_).c_str());
  } else if (total == 0) {
    RunTipDialog(ModalParent(), L"请添加支持的文件格式！");
  }
}

// ---- Running a batch -----------------------------------------------------------

void CMainDlg::OnStart() {
  if (store_.GetCount() == 0) return;
  if (events_->busy) {
    RunTipDialog(ModalParent(), L"请等待文件加载完成后重试！");
    return;
  }
  settings_.outputFolder = outputBox_ ? outputBox_->GetWindowText() : SStringW();
  // An absolute folder that exists or can be made (one level).
  const SStringW& folder = settings_.outputFolder;
  bool absolute = !folder.IsEmpty() && folder.c_str()[0] == L'/';
  if (absolute && (PathIsDirectoryW(folder.c_str()) || CreateDirectoryW(folder.c_str(), nullptr))) {
    StartBatch();
  } else {
    RunTipDialog(ModalParent(), L"非法的文件路径！", L"请重新设置输出的文件夹。");
  }
}

void CMainDlg::StartBatch() {
  sizeTipShown_ = 0;
  events_->SetSettings(settings_);
  events_->InsertEventFront(ImgEvent{EVT_CONVERT, SStringW()});
  if (events_->GetCount() > 0 && !events_->busy) events_->RunNextEvent();
  // The dialog object stays after its run: late messages of a stopped batch
  // find it closed and change nothing.
  progress_ = std::make_unique<SDlgProgress>();
  progress_->SetBatchView();
  progress_->SetTotal(store_.GetCount());
  progress_->SetStopConfirm([this] { return ConfirmStop(); });
  progress_->DoModal(m_hWnd);
}

LRESULT CMainDlg::OnImgLoaded(wchar_t* path, int ok) {
  SStringW source(path ? path : L"");
  if (!ok) {
    RemoveRowByPath(source);
  } else {
    PictureItem item = store_.FindBySource(source);
    if (!item.sourcePath.IsEmpty()) fileList_->UpdateRowByPath(source, RowForItem(item, kPending));
    SelectInViews(listView_ ? listView_->GetSel() : -1);
    fileList_->notifyDataSetChanged();
    thumbGrid_->notifyDataSetChanged();
    UpdatePreview();
  }
  FreePathCopy(path);
  return 0;
}

void CMainDlg::RemoveRowByPath(const SStringW& path) {
  int selected = listView_ ? listView_->GetSel() : -1;
  fileList_->RemoveRowByPath(path);
  // The tile view counts the store's pictures: without this it keeps a tile for the one gone.
  thumbGrid_->notifyDataSetChanged();
  int count = store_.GetCount();
  if (count == 0) {
    ShowMainPage(0);
  } else {
    SelectPicture(std::min(selected, count - 1));
    events_->SetSettings(settings_);
  }
  RefreshListInfo();
}

LRESULT CMainDlg::OnShowTip(const wchar_t* text) {
  RunTipDialog(ModalParent(), std::wstring(text ? text : L""));
  return 0;
}

void CMainDlg::BringBackMainWindow() {
  // Restores a minimised window and shows a hidden one; a maximised window stays maximised.
  ShowWindow(IsIconic(m_hWnd) ? SW_RESTORE : SW_SHOW);
}

LRESULT CMainDlg::OnEventDone(int count, int kind) {
  if (kind == EVT_CONVERT || kind == EVT_LIST_CLEARED) {
    BringBackMainWindow();
    if (loading_ && loading_->IsWindow()) {
      loading_->ShowWindow(SW_HIDE);
      loading_->GetRoot()->Invalidate();
    }
    if (SWindow* mask = FindChildByName(L"bkgnd_hm")) {
      mask->SetAttribute(L"size", L"0,0", FALSE);
      mask->RequestRelayout();
    }
  }
  if (kind == EVT_CONVERT) {
    // A stop question still open would outlive the batch under the result.
    EndStopQuestion();
    // The size-limit flag is not reset here: the tip is posted, so a late one
    // of this batch may still be waiting behind this message. The next batch
    // resets it at its start.
    if (progress_ && progress_->IsWindow()) {
      progress_->SendMessage(WM_CLOSE);
      progress_->ShowWindow(SW_HIDE);  // its modal run ends once this handler returns
    }
    // A batch stopped by closing the window reports nothing: the window goes.
    if (!events_->IsQueued(EVT_CLOSE)) ShowResult(count);
  }
  events_->FinishEvent();
  return 0;
}

LRESULT CMainDlg::OnBatchProgress(int index) {
  int done = index + 1;
  int total = store_.GetCount();
  if (total >= done && progress_ && progress_->IsRunningBatch()) progress_->SetProgress(done, total);
  return 0;
}

LRESULT CMainDlg::OnItemResult(wchar_t* path, int ok) {
  SStringW source(path ? path : L"");
  PictureItem item = store_.FindBySource(source);
  // A failure the batch could explain (the result could not be written) says why.
  const SStringW state = ok ? SStringW(L"成功") : item.failureText.IsEmpty() ? SStringW(L"失败") : item.failureText;
  if (!item.sourcePath.IsEmpty()) fileList_->UpdateRowByPath(source, RowForItem(item, state));
  FreePathCopy(path);
  return 0;
}

LRESULT CMainDlg::OnErrorLog(wchar_t* path, int kind) {
  // A name's bytes that are not UTF-8 are written escaped (PathForText).
  std::wstring line = PathForText(path ? path : L"") + (kind == 1 ? L"   尺寸超过限制值" : L"   其他错误");
  std::wstring file = ErrorLogPath();
  if (!file.empty()) {
    if (FILE* log = std::fopen(WidePathToNative(file.c_str()).c_str(), "ab")) {
      // The log is ANSI text with Windows line ends.
      std::string bytes = WideByte2Acsi(line) + "\r\n";
      std::fwrite(bytes.data(), 1, bytes.size(), log);
      std::fclose(log);
    }
  }
  FreePathCopy(path);
  return 0;
}

void CMainDlg::ShowResult(int converted) {
  int failed = std::max(store_.GetCount() - converted, 0);
  const SStringW text = FormatWide(L"成功%d个，失败%d个", converted, failed).c_str();
  SDlgOutPut result(L"导出成功", text, 1, 1);
  if (result.DoModal(ModalParent()) != 1) return;
  SStringW last = GetLastOutputPath();
  int slash = last.ReverseFind(L'/');
  if (slash < 0) return;
  SStringW folder = last.Left(slash + 1);
  ShellExecuteW(m_hWnd, L"explore", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CMainDlg::SetLastOutputPath(const SStringW& path) {
  std::lock_guard<std::mutex> lock(lastOutputMutex_);
  lastOutputPath_ = path;
}

SStringW CMainDlg::GetLastOutputPath() {
  std::lock_guard<std::mutex> lock(lastOutputMutex_);
  return lastOutputPath_;
}

// ---- Closing, clearing, removing and stopping -----------------------------------

void CMainDlg::ShowWaitOverlay(int mode) {
  if (!loading_ || !loading_->IsWindow()) return;
  loading_->SetMode(mode);
  loading_->CenterWindow(m_hWnd);
  if (SWindow* mask = FindChildByName(L"bkgnd_hm")) {
    mask->SetAttribute(L"size", L"-2,-2", FALSE);
    mask->RequestRelayout();
  }
  if (!IsIconic(m_hWnd)) loading_->ShowWindow(SW_SHOW);
}

void CMainDlg::OnClose() {
  if (events_ && events_->GetCount() > 0) {
    ShowWaitOverlay(-1);
    // A running batch stops after the picture being converted, as 取消 does.
    events_->converter.Stop();
    events_->InsertEventFront(ImgEvent{EVT_CLOSE, SStringW()});
    if (!events_->busy) events_->RunNextEvent();
  } else {
    DestroyWindow();
    store_.Clear();
  }
  std::wstring log = ErrorLogPath();
  if (!log.empty() && PathFileExistsW(log.c_str())) DeleteFileW(log.c_str());
}

void CMainDlg::OnClearList() {
  if (store_.GetCount() == 0) return;
  if (RunTipDialog(ModalParent(), L"是否清空整个列表？") != 1) return;
  events_->InsertEventFront(ImgEvent{EVT_LIST_CLEARED, SStringW()});
  if (events_->busy) {
    ShowWaitOverlay(-2);
  } else {
    events_->RunNextEvent();
  }
}

void CMainDlg::ClearList() {
  store_.Clear();
  fileList_->Clear();
  thumbGrid_->notifyDataSetChanged();
  ShowMainPage(0);
  RefreshListInfo();
}

bool CMainDlg::OnItemRemove(int index) {
  if (index < 0 || index >= fileList_->getCount()) return false;
  const SStringW path = fileList_->GetRow(index).path;
  if (store_.GetAt(index).sourcePath != path) return false;
  // The box owns the active window; the picture is looked up again by its
  // path afterwards, as its place may have changed meanwhile.
  if (RunTipDialog(nullptr, L"是否从列表中移除该图片？") != 1) return false;
  return RemovePicture(path);
}

bool CMainDlg::RemovePicture(const SStringW& path) {
  const bool listed = fileList_->IndexOfPath(path) >= 0;
  if (!listed && store_.IndexOf(path) < 0) return false;
  int selected = listView_ ? listView_->GetSel() : -1;
  if (listed) fileList_->RemoveRowByPath(path);
  store_.RemoveBySource(path);
  thumbGrid_->notifyDataSetChanged();
  int count = store_.GetCount();
  if (selected >= count) selected = count - 1;
  if (count == 0) {
    ShowMainPage(0);
  } else {
    SelectPicture(selected);
  }
  RefreshListInfo();
  return true;
}

bool CMainDlg::ConfirmStop() {
  if (!events_ || events_->GetCount() == 0) return true;
  // The question's place on the dialog stack, so that the batch's end can end it.
  stopQuestionAt_ = CModalDlgStack::Instance()->GetCount();
  const int answer = RunTipDialog(ModalParent(), L"当前有图片正在处理，", L"是否停止？");
  stopQuestionAt_ = -1;
  if (answer != 1) return false;
  if (events_->GetCount() > 0) {
    ShowWaitOverlay(-3);
    events_->converter.Stop();
  }
  return true;
}

void CMainDlg::EndStopQuestion() {
  CModalDlgStack* stack = CModalDlgStack::Instance();
  if (stopQuestionAt_ < 0 || stopQuestionAt_ >= stack->GetCount()) return;
  // The question and the boxes over it end with the stack's code, which
  // counts as declined. Their loops unwind only after this handler, so their
  // windows leave the screen now.
  std::vector<HWND> windows;
  for (int i = stopQuestionAt_; i < stack->GetCount(); ++i) windows.push_back(stack->GetAt(i)->GetHwnd());
  stack->GetAt(stopQuestionAt_)->Recall();
  for (HWND window : windows) ::ShowWindow(window, SW_HIDE);
}

HWND CMainDlg::ModalParent() {
  CModalDlgStack* stack = CModalDlgStack::Instance();
  if (!stack->IsEmpty()) return stack->GetTopWindow();
  if (progress_ && progress_->IsWindow() && !progress_->IsEnding()) return progress_->m_hWnd;
  return m_hWnd;
}
