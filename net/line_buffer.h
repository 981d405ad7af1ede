#pragma once

#include <cstddef>
#include <string>

// Bytes received from a connection and not yet taken, split into lines. The
// socket client reads through it in pieces instead of one byte per receive
// call; what it hands out is exactly what a byte-at-a-time reader would.
namespace net {

class LineBuffer {
 public:
  enum class LineResult {
    kLine,      // a line was taken
    kNeedMore,  // no line feed yet within the limit
    kTooLong,   // maxLine bytes and still no line feed
  };

  void Append(const char* data, std::size_t size);
  void Clear();
  bool Empty() const { return Size() == 0; }
  std::size_t Size() const { return m_bytes.size() - m_start; }

  // Takes the bytes up to and including the first line feed, when it lies
  // within the first maxLine bytes, and gives their text (LineText) and how
  // many bytes were taken.
  LineResult TakeLine(std::size_t maxLine, std::string& line, std::size_t& taken);
  // Takes up to size bytes from the front; returns how many.
  std::size_t Take(char* out, std::size_t size);

 private:
  void Consume(std::size_t size);

  std::string m_bytes;
  std::size_t m_start = 0;
};

// The text of a received line: its bytes up to the first NUL (a line is read
// into a zero-filled buffer and taken as a C string), less every trailing CR
// and LF.
std::string LineText(const char* bytes, std::size_t size);

}  // namespace net
