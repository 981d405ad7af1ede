#include "config/profile_index.h"

#include <algorithm>
#include <numeric>

namespace config {

bool ProfileIndex::Before(std::uint32_t a, std::uint32_t b) const {
  int order = m_keyOf(a).compare(m_keyOf(b));
  return order < 0 || (order == 0 && a < b);
}

void ProfileIndex::Build(std::uint32_t recordCount, KeyOf keyOf) {
  m_keyOf = std::move(keyOf);
  m_order.resize(recordCount);
  std::iota(m_order.begin(), m_order.end(), 0u);
  // Record order breaks ties, so a stable sort on the key alone is enough.
  std::stable_sort(m_order.begin(), m_order.end(),
                   [this](std::uint32_t a, std::uint32_t b) { return m_keyOf(a) < m_keyOf(b); });
}

void ProfileIndex::Clear() {
  m_keyOf = nullptr;
  m_order.clear();
}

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

std::size_t ProfileIndex::Insert(std::uint32_t record) {
  auto it = std::lower_bound(m_order.begin(), m_order.end(), record,
                             [this](std::uint32_t a, std::uint32_t b) { return Before(a, b); });
  return static_cast<std::size_t>(m_order.insert(it, record) - m_order.begin());
}

void ProfileIndex::Remove(std::uint32_t record) {
  auto it = std::find(m_order.begin(), m_order.end(), record);
  if (it != m_order.end()) m_order.erase(it);
}

}  // namespace config
