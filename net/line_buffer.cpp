#include "net/line_buffer.h"

#include <algorithm>
#include <cstring>

namespace net {

void LineBuffer::Append(const char* data, std::size_t size) {
  // Drop what was taken before the buffer grows, so it never holds more than
  // the unread bytes and one piece.
  if (m_start > 0 && m_start == m_bytes.size()) {
    m_bytes.clear();
    m_start = 0;
  } else if (m_start > 0 && m_start >= m_bytes.size() / 2) {
    m_bytes.erase(0, m_start);
    m_start = 0;
  }
  m_bytes.append(data, size);
}

void LineBuffer::Clear() {
  m_bytes.clear();
  m_start = 0;
}

LineBuffer::LineResult LineBuffer::TakeLine(std::size_t maxLine, std::string& line,
                                            std::size_t& taken) {
  std::size_t span = std::min(Size(), maxLine);
  const char* begin = m_bytes.data() + m_start;
  const void* lf = std::memchr(begin, '\n', span);
  if (lf == nullptr) return Size() >= maxLine ? LineResult::kTooLong : LineResult::kNeedMore;
  std::size_t size = static_cast<std::size_t>(static_cast<const char*>(lf) - begin) + 1;
  line = LineText(begin, size);
  taken = size;
  Consume(size);
  return LineResult::kLine;
}

std::size_t LineBuffer::Take(char* out, std::size_t size) {
  std::size_t n = std::min(size, Size());
  std::memcpy(out, m_bytes.data() + m_start, n);
  Consume(n);
  return n;
}

void LineBuffer::Consume(std::size_t size) {
  m_start += size;
  if (m_start == m_bytes.size()) Clear();
}

std::string LineText(const char* bytes, std::size_t size) {
  const void* nul = std::memchr(bytes, '\0', size);
  if (nul != nullptr) size = static_cast<std::size_t>(static_cast<const char*>(nul) - bytes);
  while (size > 0 && (bytes[size - 1] == '\r' || bytes[size - 1] == '\n')) --size;
  return std::string(bytes, size);
}

}  // namespace net
