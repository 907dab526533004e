/*
 * Two SOUI adapters feed the main window's list view and tile view. The list adapter keeps its own
 * vector of rows, which callers fill and update by source path. The tile adapter holds no rows and
 * reads each tile from the picture store on demand. Both put an item's index into its remove
 * button's user data, so a click reaches the listener's OnItemRemove with that index. The view is
 * refreshed only when the listener reports the picture removed.
 */
#include "app/FileListAdapters.h"

#include "engine/ThumbnailStore.h"
#include "soui/SEventSet.h"
#include "soui/SEvents.h"
#include "soui/SWnd.h"
#include "soui/controls/SCommonControls.h"

using SOUI::EventArgs;
using SOUI::SStringW;
using SOUI::SWindow;

namespace {

void SetText(SWindow* parent, LPCWSTR name, const SStringW& text) {
  if (SWindow* w = parent->FindChildByName(name)) w->SetWindowText(text.c_str());
}

// Remove buttons carry their row's index as user data.
int SenderIndex(EventArgs* evt) { return static_cast<int>(evt->userData); }

template <class Adapter>
bool HandleRemove(Adapter* adapter, IListItemClickListener* listener, EventArgs* evt) {
  // A missing listener or a refused removal leaves the view untouched and returns false, so the
  // event is not marked as handled here.
  if (!listener || !listener->OnItemRemove(SenderIndex(evt))) return false;
  adapter->notifyDataSetChanged();
  return true;
}

template <class Adapter>
bool HandleClick(Adapter* adapter, IListItemClickListener* listener, EventArgs* evt) {
  // The view is refreshed before the listener hears of the click, whatever the listener answers.
  adapter->notifyDataSetChanged();
  return listener ? listener->OnItemClick(SenderIndex(evt)) : false;
}

}  // namespace

// ---- CAdapterFileList ------------------------------------------------------

void CAdapterFileList::getView(int position, SWindow* pItem, pugi::xml_node xmlTemplate) {
  // An item window is empty only on its first use; a reused window keeps its children and just
  // gets new texts.
  if (pItem->GetChildrenCount() == 0) pItem->InitFromXml(xmlTemplate);
  if (position < 0 || position >= getCount()) return;
  FileListRow row = rows_[static_cast<size_t>(position)];
  SetText(pItem, L"txt_path", row.name);
  SetText(pItem, L"txt_dimensions", row.dimensions);
  SetText(pItem, L"txt_size", row.size);
  SetText(pItem, L"txt_state", row.state);
  // A failure's reason can be wider than its column: the cell's tooltip has it whole.
  if (SWindow* state = pItem->FindChildByName(L"txt_state")) state->SetToolTipText(row.state.c_str());
  if (SWindow* remove = pItem->FindChildByName(L"btn_remove")) {
    // The index is rewritten on every redraw, because a reused item window may now show a
    // different row.
    remove->SetUserData(static_cast<ULONG_PTR>(position));
    remove->subscribeEvent(SOUI::EVT_CMD, SOUI::Subscriber(&CAdapterFileList::OnRemoveClick, this));
    // While the newest picture is still being read no row can be removed.
    remove->EnableWindow(rows_.back().code == 1, TRUE);
  }
  // The header stays hidden until the first row is drawn; this adapter only ever shows it.
  if (header_) header_->SetVisible(TRUE, TRUE);
}

void CAdapterFileList::RemoveAt(int index) {
  // The index must name an existing row; it is not checked here.
  rows_.erase(rows_.begin() + index);
  notifyDataSetChanged();
}

int CAdapterFileList::IndexOfPath(const SStringW& path) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].path == path) return static_cast<int>(i);
  return -1;
}

void CAdapterFileList::RemoveRowByPath(const SStringW& path) {
  // Only the first matching row is removed, while UpdateRowByPath changes every match. The view is
  // refreshed even when no row matched.
  for (auto it = rows_.begin(); it != rows_.end(); ++it) {
    if (it->path == path) {
      rows_.erase(it);
      break;
    }
  }
  notifyDataSetChanged();
}

void CAdapterFileList::UpdateRowByPath(const SStringW& path, const FileListRow& row) {
  for (FileListRow& r : rows_) {
    if (r.path == path) {
      r = row;
      // Restoring the key keeps the row findable by its path, even when the new row's path field
      // differs or is empty.
      r.path = path;
    }
  }
  notifyDataSetChanged();
}

void CAdapterFileList::SetAt(int index, const FileListRow& row) {
  rows_[static_cast<size_t>(index)] = row;
  notifyDataSetChanged();
}

void CAdapterFileList::Clear() {
  // Swapping with an empty vector releases the storage as well as the rows, which clear() alone
  // need not do.
  std::vector<FileListRow>().swap(rows_);
  notifyDataSetChanged();
}

bool CAdapterFileList::OnRemoveClick(EventArgs* evt) { return HandleRemove(this, listener_, evt); }
bool CAdapterFileList::OnItemClick(EventArgs* evt) { return HandleClick(this, listener_, evt); }

// ---- CAdapterThumGrid ------------------------------------------------------

int CAdapterThumGrid::getCount() { return store_ ? store_->GetCount() : 0; }

void CAdapterThumGrid::getView(int position, SWindow* pItem, pugi::xml_node xmlTemplate) {
  if (pItem->GetChildrenCount() == 0) pItem->InitFromXml(xmlTemplate);
  if (!store_) return;
  PictureItem item = store_->GetAt(position);
  auto* image = pItem->FindChildByName2<SOUI::SImageWnd>(L"img_tv_thumb");
  SWindow* text = pItem->FindChildByName(L"text_tv_thumb");
  SWindow* close = pItem->FindChildByName(L"btn_thumb_close");
  SWindow* name = pItem->FindChildByName(L"win_name");
  SWindow* overlay = pItem->FindChildByName(L"win_tv_thumb");
  // Until the store marks the picture as read, the tile shows a loading text and no image.
  if (item.infoLoaded) {
    if (text) text->SetWindowText(item.fileName.c_str());
    if (image) image->SetImage(item.previewBitmap);
  } else {
    if (text) text->SetWindowText(L"加载中...");
    if (image) image->SetImage(nullptr);
  }
  pItem->SetToolTipText(item.fileName.c_str());
  if (close) {
    close->SetUserData(static_cast<ULONG_PTR>(position));
    close->subscribeEvent(SOUI::EVT_CMD, SOUI::Subscriber(&CAdapterThumGrid::OnRemoveClick, this));
  }
  if (name) name->subscribeEvent(SOUI::EVT_MOUSE_HOVER, SOUI::Subscriber(&CAdapterThumGrid::OnHover, this));
  if (overlay) overlay->subscribeEvent(SOUI::EVT_MOUSE_LEAVE, SOUI::Subscriber(&CAdapterThumGrid::OnLeave, this));
  if (close) {
    // The last picture, counted and copied under the store's mutex in one go.
    PictureItem last;
    {
      std::lock_guard<std::mutex> lock(store_->mutex);
      if (!store_->items.empty()) last = store_->items.back();
    }
    // Every tile's close button follows the newest picture, not its own, which is the same rule
    // the list view applies to its remove buttons.
    close->EnableWindow(last.infoLoaded, TRUE);
  }
}

bool CAdapterThumGrid::OnRemoveClick(EventArgs* evt) { return HandleRemove(this, listener_, evt); }
bool CAdapterThumGrid::OnItemClick(EventArgs* evt) { return HandleClick(this, listener_, evt); }

// Hovering over the name shows the overlay found among the sender's children. The overlay's own
// leave event hides it again, because OnLeave hides its sender.
bool CAdapterThumGrid::OnHover(EventArgs* evt) {
  auto* sender = static_cast<SWindow*>(evt->sender);
  if (SWindow* overlay = sender->FindChildByName(L"win_tv_thumb")) overlay->SetVisible(TRUE, TRUE);
  return true;
}

bool CAdapterThumGrid::OnLeave(EventArgs* evt) {
  static_cast<SWindow*>(evt->sender)->SetVisible(FALSE, TRUE);
  return true;
}
