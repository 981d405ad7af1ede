/*
 * Keeps bytes in a string read and written at one position, with a limit that only Fits and
 * Reserve consult.
 */
#include "net/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace net {

void MemoryStream::Clear() {
  m_data.clear();
  m_position = 0;
}

void MemoryStream::Write(const char* data, std::size_t size) {
  // At the end it appends; otherwise it overwrites in place and grows the string when the write
  // runs past its end.
  if (m_position == m_data.size()) {
    m_data.append(data, size);
  } else {
    std::size_t end = m_position + size;
    if (end > m_data.size()) m_data.resize(end);
    std::memcpy(m_data.data() + m_position, data, size);
  }
  m_position += size;
}

void MemoryStream::Reserve(std::size_t size) { m_data.reserve(std::min(size, m_limit)); }

std::size_t MemoryStream::Read(char* out, std::size_t size) {
  // At the end, n is 0 and nothing is copied.
  std::size_t n = std::min(size, m_data.size() - m_position);
  std::memcpy(out, m_data.data() + m_position, n);
  m_position += n;
  return n;
}

bool MemoryStream::Fits(std::size_t more) const {
  // With size 20, position 10 and more 5, the end stays 20.
  std::size_t end = std::max(m_data.size(), m_position + more);
  return more <= m_limit && end <= m_limit;
}

void MemoryStream::SetPosition(std::size_t position) {
  m_position = std::min(position, m_data.size());
}

}  // namespace net
