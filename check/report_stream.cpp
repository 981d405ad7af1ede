/*
 * Buffers report lines and writes them to the FileSink in pieces. Add copies each piece into the
 * buffer, MakeRoom flushes everything before the oldest held line when a piece does not fit, and
 * Finish writes the rest and empties the buffer for reuse.
 */
#include "check/report_stream.h"

namespace check {

ReportStream::ReportStream(os::FileSink& file, std::size_t bufferBytes)
    : m_file(file),
      m_buffer(std::make_unique_for_overwrite<char[]>(bufferBytes)),
      m_capacity(bufferBytes) {}

void ReportStream::AppendLines(const PageLines& page, std::size_t first, std::size_t end) {
  const std::string_view lines = page.WithBreaks(first, end);
  Add(lines);
  // This is computed after Add, since MakeRoom may have shifted the earlier bytes to the buffer's
  // start.
  const std::size_t start = m_size - lines.size();
  for (std::size_t i = std::max(first, end - std::min(end, kHeldLines)); i < end; ++i) {
    Hold(start + static_cast<std::size_t>(page[i].data() - lines.data()));
  }
}

void ReportStream::RemoveLast() {
  if (m_heldCount == 0) return;
  m_size = m_held[--m_heldCount];
}

void ReportStream::Finish() {
  m_file.Write({m_buffer.get(), m_size});
  m_size = 0;
  m_heldCount = 0;
}

void ReportStream::MakeRoom(std::size_t bytes) {
  const std::size_t written = m_heldCount != 0 ? m_held[0] : m_size;
  m_file.Write({m_buffer.get(), written});
  std::copy(m_buffer.get() + written, m_buffer.get() + m_size, m_buffer.get());
  m_size -= written;
  for (std::size_t k = 0; k < m_heldCount; ++k) m_held[k] -= written;
  if (bytes <= m_capacity - m_size) return;
  // Held lines longer than the buffer: it grows to hold them, as the page
  // limits bound a line.
  const std::size_t capacity = std::max(2 * m_capacity, m_size + bytes);
  auto larger = std::make_unique_for_overwrite<char[]>(capacity);
  std::copy(m_buffer.get(), m_buffer.get() + m_size, larger.get());
  m_buffer = std::move(larger);
  m_capacity = capacity;
}

}  // namespace check
