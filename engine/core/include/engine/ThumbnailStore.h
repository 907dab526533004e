// The picture list: items in list order behind one mutex. Every operation
// holds the mutex for its whole body and hands out copies.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/PictureItem.h"

class ThumbnailStore {
 public:
  int32_t GetCount();
  void Add(const PictureItem& item);
  // A default item when the index is out of range.
  PictureItem GetAt(int32_t index);
  // Out of range: nothing stored, a default item returned.
  PictureItem SetAt(int32_t index, const PictureItem& item);
  PictureItem FindBySource(const SOUI::SStringW& sourcePath);
  int32_t IndexOf(const SOUI::SStringW& sourcePath);
  // The first item, in list order, whose source path `wanted` accepts: its
  // index, and a copy in `found`; -1 when none. `wanted` runs under the
  // mutex, so it must not call the store.
  int32_t FindFirst(const std::function<bool(const SOUI::SStringW&)>& wanted, PictureItem& found);
  // Deletes the item's work and preview files, then erases it.
  void RemoveAt(int32_t index);
  // The lookup and the change are one locked step, so a row removed
  // meanwhile cannot make them hit another picture.
  void RemoveBySource(const SOUI::SStringW& sourcePath);
  PictureItem SetBySource(const SOUI::SStringW& sourcePath, const PictureItem& item);
  // Only the failure text of the item with this source path, if it is listed.
  void SetFailureText(const SOUI::SStringW& sourcePath, const SOUI::SStringW& text);
  // Empties the "temp" and "preview" folders, then drops every item.
  void Clear();

  std::vector<PictureItem> items;
  std::mutex mutex;

 private:
  // Callers hold the mutex.
  int32_t FindLocked(const SOUI::SStringW& sourcePath) const;
  void EraseLocked(int32_t index);
};
