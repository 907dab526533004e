// The mutex-guarded picture list.
#include "engine/ThumbnailStore.h"

#include "foundation/FileNames.h"
#include "foundation/ProgramPaths.h"
#include "soui/SString.h"
#include "win32/files.h"

using SOUI::SStringW;

// Every public method takes the mutex and returns copies, so callers never hold references into
// the list.
int32_t ThumbnailStore::GetCount() {
  std::lock_guard<std::mutex> lock(mutex);
  return static_cast<int32_t>(items.size());
}

void ThumbnailStore::Add(const PictureItem& item) {
  std::lock_guard<std::mutex> lock(mutex);
  items.push_back(item);
}

PictureItem ThumbnailStore::GetAt(int32_t index) {
  std::lock_guard<std::mutex> lock(mutex);
  // An out-of-range index gives a default PictureItem.
  if (index < 0 || index >= static_cast<int32_t>(items.size())) return PictureItem();
  return items[index];
}

// Returns a copy of the stored item, or a default one when the index is out of range.
PictureItem ThumbnailStore::SetAt(int32_t index, const PictureItem& item) {
  std::lock_guard<std::mutex> lock(mutex);
  if (index < 0 || index >= static_cast<int32_t>(items.size())) return PictureItem();
  items[index] = item;
  return items[index];
}

// Finds the first item whose source path matches exactly.
PictureItem ThumbnailStore::FindBySource(const SStringW& sourcePath) {
  std::lock_guard<std::mutex> lock(mutex);
  int32_t index = FindLocked(sourcePath);
  return index < 0 ? PictureItem() : items[index];
}

int32_t ThumbnailStore::IndexOf(const SStringW& sourcePath) {
  std::lock_guard<std::mutex> lock(mutex);
  return FindLocked(sourcePath);
}

// wanted runs with the lock held, so it must not call back into the store. When nothing matches,
// -1 is returned and found is left untouched.
int32_t ThumbnailStore::FindFirst(const std::function<bool(const SStringW&)>& wanted, PictureItem& found) {
  std::lock_guard<std::mutex> lock(mutex);
  for (size_t i = 0; i < items.size(); ++i) {
    if (wanted(items[i].sourcePath)) {
      found = items[i];
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

void ThumbnailStore::RemoveAt(int32_t index) {
  std::lock_guard<std::mutex> lock(mutex);
  if (index < 0 || index >= static_cast<int32_t>(items.size())) return;
  EraseLocked(index);
}

// Removes only the first item with that source, along with its files.
void ThumbnailStore::RemoveBySource(const SStringW& sourcePath) {
  std::lock_guard<std::mutex> lock(mutex);
  int32_t index = FindLocked(sourcePath);
  if (index >= 0) EraseLocked(index);
}

// An unknown source changes nothing and returns a default item.
PictureItem ThumbnailStore::SetBySource(const SStringW& sourcePath, const PictureItem& item) {
  std::lock_guard<std::mutex> lock(mutex);
  int32_t index = FindLocked(sourcePath);
  if (index < 0) return PictureItem();
  items[index] = item;
  return items[index];
}

void ThumbnailStore::SetFailureText(const SStringW& sourcePath, const SStringW& text) {
  std::lock_guard<std::mutex> lock(mutex);
  const int32_t index = FindLocked(sourcePath);
  if (index >= 0) items[index].failureText = text;
}

void ThumbnailStore::Clear() {
  std::lock_guard<std::mutex> lock(mutex);
  // Without a data folder the texts are empty, and emptying "" would empty
  // the current folder.
  for (const SStringW& folder : {GetDataTempDir(), GetPreviewDir()}) {
    // The files of both folders go before the items are dropped.
    if (!folder.IsEmpty()) DeleteFilesInDir(folder);
  }
  std::vector<PictureItem>().swap(items);
}

// The caller must hold the mutex. The result is -1 when the path is absent.
int32_t ThumbnailStore::FindLocked(const SStringW& sourcePath) const {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].sourcePath == sourcePath) return static_cast<int32_t>(i);
  }
  return -1;
}

// Deletes the item's work and preview files before erasing it, ignoring failed deletions. The
// index must be valid and the lock held.
void ThumbnailStore::EraseLocked(int32_t index) {
  DeleteFileW(items[index].tempPath);
  DeleteFileW(items[index].previewPath);
  items.erase(items.begin() + index);
}
