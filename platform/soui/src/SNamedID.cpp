/*
 * Maps names to integer ids and back over a private copy of a caller's table. Name lookups use a
 * binary search when Init was told the table is sorted, and a linear scan otherwise. In both cases
 * 0 means not found.
 */
#include "soui/SNamedID.h"

#include <algorithm>
#include <cwchar>

namespace SOUI {

void SNamedIDTable::Init(const SNamedID* table, int count, BOOL sorted) {
  // A null table or a count of zero or less leaves the table empty.
  table_.assign(table, table + (table && count > 0 ? count : 0));
  sorted_ = sorted;
}

int SNamedIDTable::Name2ID(LPCWSTR name) const {
  if (!name || !*name) return 0;
  if (sorted_) {
    // The search trusts the sorted flag: entries must be in wcscmp order of name, or matches can
    // be missed.
    auto it = std::lower_bound(table_.begin(), table_.end(), name,
                               [](const SNamedID& e, LPCWSTR n) { return std::wcscmp(e.name, n) < 0; });
    return it != table_.end() && std::wcscmp(it->name, name) == 0 ? it->id : 0;
  }
  for (const auto& e : table_)
    if (std::wcscmp(e.name, name) == 0) return e.id;
  return 0;
}

// Always a linear scan; the first entry with the id wins, and the result is null when none
// matches.
LPCWSTR SNamedIDTable::ID2Name(int id) const {
  for (const auto& e : table_)
    if (e.id == id) return e.name;
  return nullptr;
}

}  // namespace SOUI
