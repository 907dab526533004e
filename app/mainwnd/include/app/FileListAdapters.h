// The two picture-list adapters: rows of texts for the list view, tiles read
// straight from the picture store for the tile view. Both report remove
// clicks to the main window through IListItemClickListener. UI thread only.
#pragma once

#include <vector>

#include "soui/SString.h"
#include "soui/controls/SAdapterBase.h"

class ThumbnailStore;

namespace SOUI {
class SWindow;
struct EventArgs;
}  // namespace SOUI

// One row of the list view. Rows are keyed by the picture's source path:
// two pictures with the same file name in different folders are two rows.
struct FileListRow {
  SOUI::SStringW path;        // the key: the picture's source path
  SOUI::SStringW name;        // shown in the first column
  SOUI::SStringW dimensions;  // "加载中..." until read, then "w*h"
  SOUI::SStringW size;
  SOUI::SStringW state;       // "待处理", "成功", "失败" or "失败：" and why
  int32_t code = 0;           // 0 being read, 1 read
};

class IListItemClickListener {
 public:
  virtual bool OnItemClick(int index) = 0;
  // True when the item was removed.
  virtual bool OnItemRemove(int index) = 0;
};

class CAdapterFileList : public SOUI::SAdapterBase {
 public:
  CAdapterFileList() = default;
  void SetListener(IListItemClickListener* listener) { listener_ = listener; }
  // The list header that the rows show once there is a row.
  void SetHeader(SOUI::SWindow* header) { header_ = header; }

  int getCount() override { return static_cast<int>(rows_.size()); }
  void getView(int position, SOUI::SWindow* pItem, pugi::xml_node xmlTemplate) override;

  void AddRow(const FileListRow& row) { rows_.push_back(row); }
  void RemoveAt(int index);
  // The index of the first row with this source path, -1 when none has it.
  int IndexOfPath(const SOUI::SStringW& path) const;
  // The first row with this source path; observers are told either way.
  void RemoveRowByPath(const SOUI::SStringW& path);
  // Every row with this source path gets the row's texts (its key stays).
  void UpdateRowByPath(const SOUI::SStringW& path, const FileListRow& row);
  void SetAt(int index, const FileListRow& row);
  void Clear();
  FileListRow GetRow(int index) const { return rows_.at(static_cast<size_t>(index)); }

  bool OnRemoveClick(SOUI::EventArgs* evt);
  bool OnItemClick(SOUI::EventArgs* evt);

 private:
  std::vector<FileListRow> rows_;
  IListItemClickListener* listener_ = nullptr;
  SOUI::SWindow* header_ = nullptr;
};

class CAdapterThumGrid : public SOUI::SAdapterBase {
 public:
  explicit CAdapterThumGrid(ThumbnailStore* store = nullptr) : store_(store) {}
  void SetStore(ThumbnailStore* store) { store_ = store; }
  void SetListener(IListItemClickListener* listener) { listener_ = listener; }

  int getCount() override;
  void getView(int position, SOUI::SWindow* pItem, pugi::xml_node xmlTemplate) override;

  bool OnRemoveClick(SOUI::EventArgs* evt);
  bool OnItemClick(SOUI::EventArgs* evt);
  bool OnHover(SOUI::EventArgs* evt);
  bool OnLeave(SOUI::EventArgs* evt);

 private:
  ThumbnailStore* store_ = nullptr;
  IListItemClickListener* listener_ = nullptr;
};
