#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// The order of the tag "profile": record numbers sorted by the stored,
// blank-padded description, byte by byte; records with equal descriptions in
// record order, as a compound index that allows duplicate keys keeps them.
// It lives in memory and is built again whenever the table is opened.
namespace config {

class ProfileIndex {
 public:
  using KeyOf = std::function<std::string_view(std::uint32_t record)>;

  void Build(std::uint32_t recordCount, KeyOf keyOf);
  void Clear();
  bool Built() const { return static_cast<bool>(m_keyOf); }

  std::size_t Size() const { return m_order.size(); }
  std::uint32_t RecordAt(std::size_t position) const { return m_order[position]; }
  // The first position whose key is not less than key (Size() when none).
  std::size_t LowerBound(std::string_view key) const;
  // Where record stands (Size() when it is not in the index).
  std::size_t PositionOf(std::uint32_t record) const;

  // Keep the order when a record is added or its key changes; Insert returns
  // the record's position.
  std::size_t Insert(std::uint32_t record);
  void Remove(std::uint32_t record);

 private:
  bool Before(std::uint32_t a, std::uint32_t b) const;

  KeyOf m_keyOf;
  std::vector<std::uint32_t> m_order;
};

}  // namespace config
