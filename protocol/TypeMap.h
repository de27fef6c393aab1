#pragma once
// A map from a type description to a value, filled once per type and read without a lock: the
// entries are never removed or changed, so a reader that finds one may keep using it.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Type.h"

namespace MMO::Serialization {

template <class V>
class TypeMap {
 public:
  TypeMap() = default;
  TypeMap(const TypeMap&) = delete;
  TypeMap& operator=(const TypeMap&) = delete;

  // The value stored for `type`, or null; safe while another thread inserts.
  V* Find(const base::TypeDesc& type) const {
    for (const Entry* e = m_buckets[Bucket(type)].load(std::memory_order_acquire); e; e = e->next)
      if (e->type == &type) return e->value.get();
    return nullptr;
  }

  // The value for `type`, made by `make()` on first use under the map's lock: concurrent first
  // uses of one type make one value.
  template <class Make>
  V& GetOrAdd(const base::TypeDesc& type, Make&& make) {
    if (V* v = Find(type)) return *v;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (V* v = Find(type)) return *v;
    return Insert(type, make());
  }

  // Inserts a value for a type that has none; the caller holds Lock().
  V& Insert(const base::TypeDesc& type, std::unique_ptr<V> value) {
    auto& bucket = m_buckets[Bucket(type)];
    auto entry = std::make_unique<Entry>();
    entry->type = &type;
    entry->value = std::move(value);
    entry->next = bucket.load(std::memory_order_relaxed);
    V& out = *entry->value;
    bucket.store(entry.get(), std::memory_order_release);
    m_entries.push_back(std::move(entry));
    return out;
  }

  std::mutex& Lock() { return m_mutex; }
  size_t Count() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
  }

 private:
  struct Entry {
    const base::TypeDesc* type = nullptr;
    std::unique_ptr<V> value;
    const Entry* next = nullptr;
  };
  static constexpr size_t kBuckets = 64;
  static size_t Bucket(const base::TypeDesc& type) {
    auto a = reinterpret_cast<uintptr_t>(&type);
    return static_cast<size_t>((a >> 4) ^ (a >> 10)) % kBuckets;
  }

  std::array<std::atomic<const Entry*>, kBuckets> m_buckets{};
  std::vector<std::unique_ptr<Entry>> m_entries;
  mutable std::mutex m_mutex;
};

}  // namespace MMO::Serialization
