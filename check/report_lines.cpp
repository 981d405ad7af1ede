/*
 * Each entry of m_begins is a line's start offset in m_text, so dropping the last line truncates
 * the text back to that offset.
 */
#include "check/report_lines.h"

namespace check {

void ReportLines::Reserve(std::size_t bytes, std::size_t lines) {
  m_text.reserve(bytes);
  m_begins.reserve(lines);
}

void ReportLines::RemoveLast() {
  if (m_begins.empty()) return;
  m_text.resize(m_begins.back());
  m_begins.pop_back();
}

std::string_view ReportLines::operator[](std::size_t i) const {
  std::size_t end = i + 1 < m_begins.size() ? m_begins[i + 1] : m_text.size();
  // The next line's start, or the end of the text, minus the two CR LF bytes gives the length of
  // line i.
  return std::string_view(m_text).substr(m_begins[i], end - m_begins[i] - kLineBreak.size());
}

}  // namespace check
