#include "net/line_buffer.h"

#include <algorithm>
#include <cstring>

namespace net {

char* LineBuffer::Space(std::size_t size) {
  // Unread bytes move to the front first, so the buffer never holds more than
  // them and one piece.
  if (m_start > 0) {
    std::memmove(m_bytes.data(), m_bytes.data() + m_start, Size());
    m_end -= m_start;
    m_start = 0;
  }
  if (m_bytes.size() < m_end + size) m_bytes.resize(m_end + size);
  return m_bytes.data() + m_end;
}

void LineBuffer::Append(const char* data, std::size_t size) {
  // An empty buffer has no storage yet: memcpy must not see its null pointer.
  if (size == 0) return;
  std::memcpy(Space(size), data, size);
  Commit(size);
}

void LineBuffer::Drop(std::size_t size) {
  m_start += std::min(size, Size());
  if (m_start == m_end) Clear();
}

LineBuffer::LineResult LineBuffer::TakeLine(std::size_t maxLine, std::string& line,
                                            std::size_t& taken) {
  std::size_t span = std::min(Size(), maxLine);
  const char* begin = Data();
  const void* lf = span > 0 ? std::memchr(begin, '\n', span) : nullptr;
  if (lf == nullptr) return Size() >= maxLine ? LineResult::kTooLong : LineResult::kNeedMore;
  std::size_t size = static_cast<std::size_t>(static_cast<const char*>(lf) - begin) + 1;
  line = LineText(begin, size);
  taken = size;
  Drop(size);
  return LineResult::kLine;
}

std::string LineText(const char* bytes, std::size_t size) {
  const void* nul = std::memchr(bytes, '\0', size);
  if (nul != nullptr) size = static_cast<std::size_t>(static_cast<const char*>(nul) - bytes);
  while (size > 0 && (bytes[size - 1] == '\r' || bytes[size - 1] == '\n')) --size;
  return std::string(bytes, size);
}

}  // namespace net
