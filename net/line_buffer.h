#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Bytes received from a connection and not yet taken, split into lines. The
// socket client receives into it in large pieces instead of one byte per
// receive call for a line; what it hands out is exactly what a byte-at-a-time
// reader would.
namespace net {

class LineBuffer {
 public:
  enum class LineResult {
    kLine,      // a line was taken
    kNeedMore,  // no line feed yet within the limit
    kTooLong,   // maxLine bytes and still no line feed
  };

  // Room for size more bytes at the end to receive into; Commit keeps the
  // first got of them.
  char* Space(std::size_t size);
  void Commit(std::size_t got) { m_end += got; }
  void Append(const char* data, std::size_t size);
  void Clear() { m_start = m_end = 0; }

  bool Empty() const { return m_start == m_end; }
  std::size_t Size() const { return m_end - m_start; }
  const char* Data() const { return m_bytes.data() + m_start; }
  void Drop(std::size_t size);  // takes size bytes (at most Size()) from the front

  // Takes the bytes up to and including the first line feed, when it lies
  // within the first maxLine bytes, and gives their text (LineText) and how
  // many bytes were taken.
  LineResult TakeLine(std::size_t maxLine, std::string& line, std::size_t& taken);

 private:
  std::vector<char> m_bytes;  // the unread bytes are [m_start, m_end)
  std::size_t m_start = 0;
  std::size_t m_end = 0;
};

// The text of a received line: its bytes up to the first NUL (a line is read
// into a zero-filled buffer and taken as a C string), less every trailing CR
// and LF.
std::string LineText(const char* bytes, std::size_t size);

}  // namespace net
