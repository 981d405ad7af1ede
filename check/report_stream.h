#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>

#include "check/page_lines.h"
#include "os/file_write.h"

namespace check {

// The message header report written to its file while it is made, as
// ReportLines would hold it (every line followed by CR LF): the lines gather
// in one buffer of bounded size, reused, that goes to the file whenever it
// fills, so a report as large as its page costs no memory of its size and
// what it touches stays warm. The last kHeldLines lines stay in the buffer,
// where RemoveLast can still drop them.
class ReportStream {
 public:
  static constexpr std::size_t kHeldLines = 2;
  // Large enough that a write costs little beside its bytes, small enough to
  // stay in the processor's cache.
  static constexpr std::size_t kDefaultBufferBytes = std::size_t{256} << 10;

  explicit ReportStream(os::FileSink& file, std::size_t bufferBytes = kDefaultBufferBytes);

  // Nothing to reserve: the buffer's size does not depend on the report's.
  void Reserve(std::size_t /*bytes*/, std::size_t /*lines*/) {}
  void Append(std::string_view line) {
    BeginLine();
    Add(line);
    EndLine();
  }
  // A line put together from pieces: BeginLine(), Add() for each, EndLine().
  void BeginLine() { Hold(m_size); }
  void Add(std::string_view piece) {
    if (piece.size() > m_capacity - m_size) MakeRoom(piece.size());
    std::copy(piece.begin(), piece.end(), m_buffer.get() + m_size);
    m_size += piece.size();
  }
  void EndLine() { Add(kLineBreak); }
  // Lines first to end - 1 of the page, each of which ends in CR LF there as
  // in the report: one copy of them all.
  void AppendLines(const PageLines& page, std::size_t first, std::size_t end);
  // Drops the last line, if it is one of the last kHeldLines lines not
  // dropped already; does nothing otherwise, as the others are written.
  void RemoveLast();
  // Writes what the buffer still holds: the report is whole in the file.
  void Finish();

 private:
  static constexpr std::string_view kLineBreak = "\r\n";
  // A line begins at `begin` in the buffer.
  void Hold(std::size_t begin) {
    if (m_heldCount == kHeldLines) {
      std::copy(m_held + 1, m_held + kHeldLines, m_held);
    } else {
      ++m_heldCount;
    }
    m_held[m_heldCount - 1] = begin;
  }
  // Writes the lines before the held ones and makes room for `bytes` more.
  void MakeRoom(std::size_t bytes);

  os::FileSink& m_file;
  std::unique_ptr<char[]> m_buffer;
  std::size_t m_capacity;
  std::size_t m_size = 0;
  // Where the held lines begin in the buffer, the oldest first.
  std::size_t m_held[kHeldLines] = {};
  std::size_t m_heldCount = 0;
};

}  // namespace check
