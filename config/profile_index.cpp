/*
 * Keeps the record numbers of a table sorted by a key that is read through a supplied function.
 * Build sorts all records once; LowerBound serves searches; Insert and Remove keep the order as
 * records are added or their keys change. The key function is stored and called again later, so
 * the records it reads must stay reachable until Clear or the next Build.
 */
#include "config/profile_index.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace config {

// Ties on the key fall back to the record number, which gives the same total order that Build's
// stable sort produces.
bool ProfileIndex::Before(std::uint32_t a, std::uint32_t b) const {
  int order = m_keyOf(a).compare(m_keyOf(b));
  return order < 0 || (order == 0 && a < b);
}

void ProfileIndex::Build(std::uint32_t recordCount, KeyOf keyOf) {
  m_keyOf = std::move(keyOf);
  // The keys side by side: the sort then reads one small block of memory
  // instead of reaching into every record.
  std::string packed;
  // start holds one offset per record plus a final end offset, so record r's key lies between
  // start[r] and start[r + 1]. Keys "B" and "A" give packed "BA" and start {0, 1, 2}.
  std::vector<std::size_t> start(recordCount + 1);
  for (std::uint32_t r = 0; r < recordCount; ++r) {
    start[r] = packed.size();
    packed += m_keyOf(r);
  }
  start[recordCount] = packed.size();
  std::string_view all(packed);
  auto key = [&](std::uint32_t r) { return all.substr(start[r], start[r + 1] - start[r]); };
  m_order.resize(recordCount);
  // Filling the order with 0, 1, 2 and so on before a stable sort keeps records with equal keys in
  // ascending record number.
  std::iota(m_order.begin(), m_order.end(), 0u);
  // Record order breaks ties, so a stable sort on the key alone is enough.
  std::stable_sort(m_order.begin(), m_order.end(),
                   [&key](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
}

void ProfileIndex::Clear() {
  m_keyOf = nullptr;
  m_order.clear();
}

// Compares bytes, so the key passed in must be padded to the stored width, as FindProfile does.
std::size_t ProfileIndex::LowerBound(std::string_view key) const {
  auto it =
      std::lower_bound(m_order.begin(), m_order.end(), key,
                       [this](std::uint32_t r, std::string_view k) { return m_keyOf(r) < k; });
  return static_cast<std::size_t>(it - m_order.begin());
}

std::size_t ProfileIndex::PositionOf(std::uint32_t record) const {
  auto it = std::find(m_order.begin(), m_order.end(), record);
  return static_cast<std::size_t>(it - m_order.begin());
}

// The record must not already be in the order. It lands after every record with a smaller key, and
// after those with an equal key and a lower number.
std::size_t ProfileIndex::Insert(std::uint32_t record) {
  auto it = std::lower_bound(m_order.begin(), m_order.end(), record,
                             [this](std::uint32_t a, std::uint32_t b) { return Before(a, b); });
  return static_cast<std::size_t>(m_order.insert(it, record) - m_order.begin());
}

// A record that is not present is silently ignored.
void ProfileIndex::Remove(std::uint32_t record) {
  auto it = std::find(m_order.begin(), m_order.end(), record);
  if (it != m_order.end()) m_order.erase(it);
}

}  // namespace config
