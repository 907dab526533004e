// The main window: construction, initialisation and the routing of its
// window messages and control events. The handlers live beside it, one job a
// file: MainDlgWindow.cpp (the window itself), MainDlgSettings.cpp,
// MainDlgPictureList.cpp, MainDlgAddPictures.cpp and MainDlgBatch.cpp.
#include "app/MainDlg.h"

#include <cwchar>

#include "app/NotifyCommands.h"
#include "app/SDlgLoading.h"
#include "app/SDlgProgress.h"
#include "app/SPartCaption.h"
#include "app/SPartBottom.h"
#include "app/TipDialog.h"
#include "engine/WorkerMessages.h"
#include "foundation/MainWnd.h"
#include "foundation/ProgramPaths.h"
#include "foundation/WindowUtil.h"
#include "soui/IBitmap.h"
#include "soui/SEvents.h"
#include "soui/SWnd.h"
#include "soui/controls/SCommonControls.h"
#include "soui/controls/SListView.h"
#include "win32/msgbox.h"

using SOUI::SStringW;
using SOUI::SWindow;

namespace {

// The one main window object; GetInstance sets it and only DeleteInstance clears it.
CMainDlg* g_mainDlg = nullptr;

// A null sender name never matches, so events from unnamed controls fall through to the base
// handling.
bool NameIs(SOUI::EventArgs* evt, const wchar_t* name) {
  return evt->nameFrom && std::wcscmp(evt->nameFrom, name) == 0;
}

}  // namespace

// ---- Construction ------------------------------------------------------------

CMainDlg::CMainDlg()
    : SOUI::SDlgBase(L"LAYOUT:XML_MAINWND"), fileList_(new CAdapterFileList()), thumbGrid_(new CAdapterThumGrid()) {}

CMainDlg::~CMainDlg() {
  if (previewBitmap_) previewBitmap_->Release();
  // Both adapters were made with new in the constructor; Release drops this window's reference to
  // each.
  fileList_->Release();
  thumbGrid_->Release();
}

CMainDlg* CMainDlg::GetInstance() {
  if (!g_mainDlg) {
    g_mainDlg = new CMainDlg();
    // When Create fails the object is still kept and returned without a window, and later calls do
    // not try again.
    if (g_mainDlg->Create(nullptr)) {
      // The handle is registered before initialisation runs; WM_DESTROY clears it again.
      SetMainWndHandle(g_mainDlg->m_hWnd);
      // Sent synchronously, so the parts, controls and model are ready before the window is
      // centred and shown.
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
  // The window is destroyed before the object is deleted, so WM_DESTROY still reaches a live
  // object, which revokes the drop target.
  if (g_mainDlg->IsWindow()) g_mainDlg->DestroyWindow();
  delete g_mainDlg;
  g_mainDlg = nullptr;
}

LRESULT CMainDlg::OnInitDialog() {
  captionPart_ = FindChildByName2<SOUI::SCtrlPart>(L"part_caption");
  bottomPart_ = FindChildByName2<SOUI::SCtrlPart>(L"part_bottom");
  // Either part may be missing from the layout, so each step checks it separately.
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
  // Set last: until this point WM_SIZE goes to the base handling, because OnSize relies on the
  // controls found above.
  initialised_ = 1;
  return 0;
}

void CMainDlg::InitControls() {
  previewImage_ = FindChildByName2<SOUI::SImageWnd>(L"img_preview");
  previewFrame_ = FindChildByName(L"bg_preview");
  listView_ = FindChildByName2<SOUI::SListView>(L"lv_list");
  // An adapter gets its listener only when its view exists in the layout. The tile adapter also
  // needs the store, or it reports no tiles.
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
  // The event queue gets the store and this window as its host, and reports back to the window by
  // message.
  events_ = std::make_unique<CImgEvtManager>(&store_, this);
  SetLastOutputPath(SStringW());
  SetOutputBox(GetDownloadsDir());
  loading_ = std::make_unique<SDlgLoading>();
  // The overlay is created once, owned by the main window and kept hidden. If Create fails, the
  // object is still kept without a window.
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
  // Besides the two views, up to three controls found by these ids accept drops; an id that is not
  // in the layout is skipped.
  for (int id : {2001, 2002, 2003}) {
    if (SWindow* w = FindChildByID(id)) dropTarget_.AddTarget(w->GetSwnd());
  }
}

// ---- Messages and events -----------------------------------------------------

BOOL CMainDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                    DWORD dwMsgMapID) {
  switch (uMsg) {
    case WM_CREATE:
      // One registered drop target covers the whole window, and CDropTarget decides which controls
      // accept a drop. A failed registration only shows a warning, and the window still opens.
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
      // Only commands with notification code 0 are taken here; every other WM_COMMAND goes on to
      // the base, which passes it to the parts.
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
      // The shared handle is cleared only when it still names this window.
      if (GetMainWndHandle() == hWnd) SetMainWndHandle(nullptr);
      break;
    case WM_IMG_LOADED:
      // The path arrives as a pointer in wParam and is passed to OnImgLoaded as it is.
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
      // A stop request is ignored while the event queue is empty.
      if (events_ && events_->GetCount() > 0) events_->converter.Stop();
      lResult = 0;
      return TRUE;
    case WM_SIZE_LIMIT_TIP:
      // The flag is set before the modal tip opens, so a second limit message handled while the
      // tip is open finds it set and shows nothing.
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
    // Commands are looked up by control name: the first matching entry runs and the event counts
    // as handled. btn_drop also opens the file picker, and radio_art and radio_photo change only
    // the model folder in the settings.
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
  // Events not matched here, including commands from other control names, go to the dialog base.
  return SDlgBase::_HandleEvent(evt);
}
