// The toolkit's growable array.
#pragma once

#include <cstddef>
#include <vector>

namespace SOUI {

// Wraps a std::vector. InsertAt and RemoveAt check their index, while GetAt and operator[] require
// index < GetCount().
template <class T>
class SArray {
 public:
  size_t GetCount() const { return items_.size(); }
  bool IsEmpty() const { return items_.empty(); }
  size_t Add(const T& item) {
    items_.push_back(item);
    return items_.size() - 1;
  }
  void InsertAt(size_t index, const T& item) {
    // An index past the end is clamped, so the item is appended: InsertAt(9, x) on 3 items puts x
    // at index 3.
    if (index > items_.size()) index = items_.size();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
  }
  bool RemoveAt(size_t index) {
    // An out-of-range index leaves the array unchanged and returns false.
    if (index >= items_.size()) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
  }
  // Swapping with an empty vector also frees the storage, which clear() would keep as capacity.
  void RemoveAll() { std::vector<T>().swap(items_); }
  // Index of the first equal item, or -1.
  int Find(const T& item) const {
    // Linear scan using T's operator==. The index is narrowed to int so that -1 can mean no match.
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == item) return static_cast<int>(i);
    return -1;
  }
  T& GetAt(size_t index) { return items_[index]; }
  const T& GetAt(size_t index) const { return items_[index]; }
  T& operator[](size_t index) { return items_[index]; }
  const T& operator[](size_t index) const { return items_[index]; }
  T* GetData() { return items_.data(); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<T> items_;
};

}  // namespace SOUI
