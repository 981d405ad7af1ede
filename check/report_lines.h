#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "check/page_lines.h"

namespace check {

// The message header report as an ordered list of text lines, kept as the
// report file's text (every line followed by CR LF) so that a report as large
// as its page is built without a copy per line.
class ReportLines {
 public:
  void Reserve(std::size_t bytes, std::size_t lines);
  void Append(std::string_view line) {
    BeginLine();
    Add(line);
    EndLine();
  }
  // A line put together from pieces: BeginLine(), Add() for each, EndLine().
  void BeginLine() { m_begins.push_back(m_text.size()); }
  void Add(std::string_view piece) { m_text.append(piece); }
  void EndLine() { m_text.append(kLineBreak); }
  // Lines first to end - 1 of the page, each of which ends in CR LF there.
  void AppendLines(const PageLines& page, std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) Append(page[i]);
  }
  // Drops the last line; does nothing when there is none.
  void RemoveLast();

  std::size_t Count() const { return m_begins.size(); }
  // Line i without its CR LF.
  std::string_view operator[](std::size_t i) const;
  // The report file's contents.
  const std::string& Text() const { return m_text; }

 private:
  static constexpr std::string_view kLineBreak = "\r\n";
  std::string m_text;
  std::vector<std::size_t> m_begins;
};

}  // namespace check
