// The application's named-id table: every named control of the layouts gets
// its numeric id from here unless its layout gives one.
#pragma once

#include <vector>

#include "win32/types.h"

namespace SOUI {

struct SNamedID {
  WCHAR name[52];
  int id;
};

class SNamedIDTable {
 public:
  // The table is copied; sorted tables are searched by halves.
  void Init(const SNamedID* table, int count, BOOL sorted);
  // The id of name, or 0 when the table does not hold it.
  int Name2ID(LPCWSTR name) const;
  // The name of id, or null.
  LPCWSTR ID2Name(int id) const;
  size_t GetCount() const { return table_.size(); }

 private:
  std::vector<SNamedID> table_;
  bool sorted_ = false;
};

}  // namespace SOUI
