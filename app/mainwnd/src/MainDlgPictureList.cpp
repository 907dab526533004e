// The main window's picture list: the selection both views share, the
// preview, the count and header, rows or tiles, the page shown, and removing
// and clearing pictures.
#include "app/MainDlg.h"

#include <algorithm>
#include <cwchar>

#include "app/TipDialog.h"
#include "foundation/WideFormat.h"
#include "soui/IBitmap.h"
#include "soui/SWnd.h"
#include "soui/controls/SCommonControls.h"
#include "soui/controls/SListView.h"
#include "soui/controls/STabCtrl.h"
#include "win32/files.h"

using SOUI::SStringW;
using SOUI::SWindow;

// Keeps the list and tile views on the same index; -1 is passed on as is.
void CMainDlg::SelectInViews(int index) {
  if (listView_) listView_->SetSel(index, FALSE);
  if (tileView_) tileView_->SetSel(index, FALSE);
}

void CMainDlg::OnSelectionChanged(int index) { SelectPicture(index); }

// The preview follows the list view's selection, set just above. The chosen picture's source and
// preview paths are kept in settings_, which later calls hand to the event queue.
void CMainDlg::SelectPicture(int index) {
  SelectInViews(index);
  UpdatePreview();
  PictureItem item = store_.GetAt(index);
  settings_.selectedSource = item.sourcePath;
  settings_.selectedPreview = item.previewPath;
}

// With an empty store it returns before touching the bitmap, so the shown preview stays as it is.
void CMainDlg::UpdatePreview() {
  PictureItem item = store_.GetAt(listView_ ? listView_->GetSel() : -1);
  if (store_.GetCount() == 0) return;
  // The image control drops the bitmap before the bitmap is released.
  if (previewBitmap_) {
    if (previewImage_) previewImage_->SetImage(nullptr);
    previewBitmap_->Release();
    previewBitmap_ = nullptr;
  }
  // A missing preview file leaves previewBitmap_ null, so the image is cleared and the empty
  // background shown.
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
  // A scroll range taller than the client area means a scroll bar. For example, range 600 over a
  // height of 400 narrows the header by 16.
  bool scrollBar = maxPos > client.bottom - client.top;
  header->SetAttribute(L"pos", scrollBar ? L"0,[0,-16,[41" : L"0,[0,-0,[41", FALSE);
  header->SetAttribute(L"padding", L"0,0,-2,0", FALSE);
  header->RequestRelayout();
}

// Flips the tab between pages 0 and 1 and refreshes the adapter of the view that was shown before
// the flip.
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

void CMainDlg::ShowMainPage(int page) {
  if (auto* tab = FindChildByName2<SOUI::STabCtrl>(L"tab_main")) tab->SetCurSel(page);
}

// Row for a loaded picture, for example dimensions "800*600"; code 1 marks it loaded.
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

void CMainDlg::RemoveRowByPath(const SStringW& path) {
  int selected = listView_ ? listView_->GetSel() : -1;
  fileList_->RemoveRowByPath(path);
  // The tile view counts the store's pictures: without this it keeps a tile for the one gone.
  thumbGrid_->notifyDataSetChanged();
  int count = store_.GetCount();
  if (count == 0) {
    ShowMainPage(0);
  } else {
    // The old selection is clamped to the new last index: index 4 with 4 left becomes 3, and -1
    // stays -1. The queue then gets the new selection.
    SelectPicture(std::min(selected, count - 1));
    events_->SetSettings(settings_);
  }
  RefreshListInfo();
}

void CMainDlg::OnClearList() {
  if (store_.GetCount() == 0) return;
  if (RunTipDialog(ModalParent(), L"是否清空整个列表？") != 1) return;
  // Clearing goes to the front of the queue. While the queue is busy only the wait overlay shows;
  // OnEventDone hides it when EVT_LIST_CLEARED ends.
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
  // The list row and the store item at the same index must name the same path, or nothing is
  // removed.
  if (index < 0 || index >= fileList_->getCount()) return false;
  const SStringW path = fileList_->GetRow(index).path;
  if (store_.GetAt(index).sourcePath != path) return false;
  // The box owns the active window; the picture is looked up again by its
  // path afterwards, as its place may have changed meanwhile.
  if (RunTipDialog(nullptr, L"是否从列表中移除该图片？") != 1) return false;
  return RemovePicture(path);
}

// Returns false only when the path is neither listed nor stored. Otherwise it removes the path
// from both and clamps the selection, for example from 2 to 1 when 2 pictures remain.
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
