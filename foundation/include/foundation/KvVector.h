// Values in insertion order, each reachable by position and by key.
// No locking: the owner guards it.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

template <class KEY, class VALUE>
class KvVector {
 public:
  KvVector() = default;
  ~KvVector() {
    m_index.clear();
    m_values.clear();
  }

  // The key must not be present yet (callers check with IndexOf).
  void Add(const KEY& key, const VALUE& value) {
    m_values.push_back(value);
    m_index[key] = static_cast<int32_t>(m_values.size() - 1);
  }

  void EraseAt(size_t position) {
    if (position >= m_values.size()) return;
    const int32_t pos = static_cast<int32_t>(position);
    for (auto it = m_index.begin(); it != m_index.end();) {
      if (it->second == pos) {
        it = m_index.erase(it);
        continue;
      }
      if (it->second > pos) --it->second;
      ++it;
    }
    m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(position));
  }

  void Erase(const KEY& key) {
    int32_t pos = IndexOf(key);
    if (pos >= 0) EraseAt(static_cast<size_t>(pos));
  }

  size_t Size() const { return m_values.size(); }

  VALUE& At(size_t position) { return m_values[position]; }
  const VALUE& At(size_t position) const { return m_values[position]; }

  // What a lookup of a missing key throws (a wide text pointer, not an
  // exception class).
  static constexpr const wchar_t* kMissingKeyText = L"call KvVector<KEY, VALUE>::Get(KEY key):\n在数组中找不到对应的key";

  VALUE& Get(const KEY& key) {
    auto it = m_index.find(key);
    if (it == m_index.end()) throw kMissingKeyText;
    return m_values[static_cast<size_t>(it->second)];
  }

  // In key order.
  std::vector<KEY> Keys() const {
    std::vector<KEY> keys;
    keys.reserve(m_index.size());
    for (const auto& kv : m_index) keys.push_back(kv.first);
    return keys;
  }

  int32_t IndexOf(const KEY& key) const {
    auto it = m_index.find(key);
    return it == m_index.end() ? -1 : it->second;
  }

 private:
  std::vector<VALUE> m_values;
  std::map<KEY, int32_t> m_index;
};
