// Adding pictures to the main window: by the file and folder choosers, by
// dropping, a folder walked with its sub-folders, and the loader's answer for
// each picture added.
#include "app/MainDlg.h"

#include <cwchar>

#include "app/TipDialog.h"
#include "engine/WorkerMessages.h"
#include "foundation/ProgramPaths.h"
#include "foundation/WideFormat.h"
#include "soui/controls/SListView.h"
#include "win32/file_dialog.h"
#include "win32/files.h"

using SOUI::SStringW;

namespace {

// Placeholder text shown in a new row's dimension and size columns until the loader answers for
// that picture.
const wchar_t kLoading[] = L"加载中...";
// State text of a row that is waiting. OnImgLoaded also uses it for a picture that has loaded but
// not yet been converted.
const wchar_t kPending[] = L"待处理";

// Every file a folder holds, with links to folders left alone.
bool IsRealFolder(const WIN32_FIND_DATAW& data) {
  // A folder that is also a reparse point fails this test, so the walk never goes into it through
  // its own listing.
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// GetFileAttributesW reads the link's target. A broken link gives INVALID_FILE_ATTRIBUTES and
// counts as no folder, so the walker hands it to AddPicture like a file.
bool IsLinkToFolder(const SStringW& path, const WIN32_FIND_DATAW& data) {
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  DWORD target = GetFileAttributesW(path.c_str());
  return target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

// A path already in the store is only selected and returns true, so it counts as added, not
// refused. An unsupported file raises refused_ and returns false. Any other file gets a
// placeholder row and a load event, and the main list page is shown.
bool CMainDlg::AddPicture(const SStringW& path) {
  int existing = store_.IndexOf(path);
  if (existing >= 0) {
    SelectPicture(existing);
    return true;
  }
  // The item's supported flag is what decides whether the file is refused.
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
  // Code 0 marks a row whose picture has not loaded yet; RowForItem sets 1.
  row.code = 0;
  fileList_->AddRow(row);
  fileList_->notifyDataSetChanged();
  // The new picture was appended, so its index is the last one, count - 1.
  SelectPicture(store_.GetCount() - 1);
  RefreshListInfo();
  // The loader answers through OnImgLoaded, which fills in the row or removes it.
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
  // Only refused files make added differ from total. With 5 picked and 2 unsupported, added is 3
  // and the tip reports 2.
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
  // total counts every file met, refused ones included. An empty folder gives 0 == 0 and shows the
  // no-supported-pictures tip too.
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
  // A folder that cannot be listed adds nothing and counts 0.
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
      // Every non-folder entry counts, whether AddPicture accepted, refused or only reselected it.
      ++count;
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return count;
}

void CMainDlg::OnFileDrop(HDROP drop) {
  // An index of 0xFFFFFFFF asks for the number of dropped entries.
  UINT entries = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  refused_ = 0;
  int total = 0;
  bool lastWasFolder = false;
  for (UINT i = 0; i < entries; ++i) {
    UINT length = DragQueryFileW(drop, i, nullptr, 0);
    // A failed query ends the loop, so the entries after it are not added.
    if (length == 0) break;
    // The length excludes the terminator, so the buffer and the copy get one more.
    std::wstring buffer(length + 1, L'\0');
    if (DragQueryFileW(drop, i, buffer.data(), length + 1) == 0) break;
    SStringW path(buffer.c_str());
    if (PathIsDirectoryW(path.c_str())) {
      lastWasFolder = true;
      total += AddFolderRecursive(path);
      // A folder can add pictures without ever calling ShowMainPage through a supported file, for
      // instance when all were duplicates; this shows the list page whenever the store has
      // pictures.
      if (store_.GetCount() > 0) ShowMainPage(1);
    } else {
      lastWasFolder = false;
      if (AddPicture(path)) ++total;
    }
  }
  // The refused count is reported only when the last entry was a folder. Dropping a folder and
  // then a file ends with lastWasFolder false, so no refused tip appears.
  if (lastWasFolder && refused_ > 0) {
    RunTipDialog(ModalParent(), FormatWide(L"该目录下有%d个不支持的文件！", refused_).c_str());
  } else if (total == 0) {
    RunTipDialog(ModalParent(), L"请添加支持的文件格式！");
  }
}

// On failure the row is removed; on success it gets the loaded details. The path copy is freed in
// both cases.
LRESULT CMainDlg::OnImgLoaded(wchar_t* path, int ok) {
  SStringW source(path ? path : L"");
  if (!ok) {
    RemoveRowByPath(source);
  } else {
    PictureItem item = store_.FindBySource(source);
    // The row gets the picture's real dimensions and size, with the waiting state.
    if (!item.sourcePath.IsEmpty()) fileList_->UpdateRowByPath(source, RowForItem(item, kPending));
    SelectInViews(listView_ ? listView_->GetSel() : -1);
    fileList_->notifyDataSetChanged();
    thumbGrid_->notifyDataSetChanged();
    UpdatePreview();
  }
  FreePathCopy(path);
  return 0;
}
