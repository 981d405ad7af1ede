#pragma once

#include <cstddef>
#include <limits>
#include <string>

// A stream of bytes held in memory, read and written at a position, as the
// transport's block reads fill it and its callers read it back.
namespace net {

class MemoryStream {
 public:
  static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

  // limit: the size the stream may reach; Fits tells whether a write stays
  // within it. The stream itself never refuses a write.
  explicit MemoryStream(std::size_t limit = kNoLimit) : m_limit(limit) {}

  void Clear();  // empty, at position 0
  void Write(const char* data, std::size_t size);
  void Write(const std::string& data) { Write(data.data(), data.size()); }
  std::size_t Read(char* out, std::size_t size);
  bool Fits(std::size_t more) const;
  // Room for size bytes in all (never past the limit), so a long read that
  // knows its length fills one allocation.
  void Reserve(std::size_t size);

  std::size_t Size() const { return m_data.size(); }
  std::size_t Position() const { return m_position; }
  void SetPosition(std::size_t position);  // clamped to Size()
  std::size_t Limit() const { return m_limit; }
  const std::string& Data() const { return m_data; }

 private:
  std::string m_data;
  std::size_t m_position = 0;
  std::size_t m_limit;
};

}  // namespace net
