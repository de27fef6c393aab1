#pragma once
// A map that enumerates its entries in insertion order. Overwriting a key keeps its position;
// `at` of a missing key throws KeyNotFound and never inserts; `Add` of a present key throws
// ArgumentError. Lookups are O(1); removal is O(n).

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Failure.h"

namespace base {

template <class K, class V, class Hash = std::hash<K>>
class OrderedMap {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> items) {
    for (const auto& item : items) Add(item.first, item.second);
  }

  size_t size() const { return m_items.size(); }
  size_t Count() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }

  bool ContainsKey(const K& key) const { return m_index.find(key) != m_index.end(); }

  V& at(const K& key) {
    auto it = m_index.find(key);
    if (it == m_index.end()) throw KeyNotFound();
    return m_items[it->second].second;
  }
  const V& at(const K& key) const { return const_cast<OrderedMap*>(this)->at(key); }

  // Address of the value under `key`, or nullptr.
  V* find(const K& key) {
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : &m_items[it->second].second;
  }
  const V* find(const K& key) const { return const_cast<OrderedMap*>(this)->find(key); }

  bool TryGetValue(const K& key, V& out) const {
    const V* v = find(key);
    if (!v) return false;
    out = *v;
    return true;
  }

  // Inserts a new key at the end; throws ArgumentError when the key is present.
  V& Add(const K& key, V value) {
    if (ContainsKey(key)) throw ArgumentError("An item with the same key has already been added.");
    m_index.emplace(key, m_items.size());
    m_items.emplace_back(key, std::move(value));
    return m_items.back().second;
  }

  // Stores under `key`: overwrites in place when present, appends otherwise.
  V& Set(const K& key, V value) {
    if (V* v = find(key)) {
      *v = std::move(value);
      return *v;
    }
    return Add(key, std::move(value));
  }

  bool Remove(const K& key) {
    auto it = m_index.find(key);
    if (it == m_index.end()) return false;
    size_t pos = it->second;
    m_index.erase(it);
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(pos));
    for (size_t i = pos; i < m_items.size(); ++i) m_index[m_items[i].first] = i;
    return true;
  }

  void Clear() {
    m_items.clear();
    m_index.clear();
  }
  void clear() { Clear(); }

  iterator begin() { return m_items.begin(); }
  iterator end() { return m_items.end(); }
  const_iterator begin() const { return m_items.begin(); }
  const_iterator end() const { return m_items.end(); }

  std::vector<K> Keys() const {
    std::vector<K> keys;
    keys.reserve(m_items.size());
    for (const auto& item : m_items) keys.push_back(item.first);
    return keys;
  }
  std::vector<V> Values() const {
    std::vector<V> values;
    values.reserve(m_items.size());
    for (const auto& item : m_items) values.push_back(item.second);
    return values;
  }

  friend bool operator==(const OrderedMap& a, const OrderedMap& b) {
    return a.m_items == b.m_items;
  }

 private:
  std::vector<value_type> m_items;
  std::unordered_map<K, size_t, Hash> m_index;
};

}  // namespace base
