#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/exception.h"

namespace check {

// The largest inbox page the program reads, in bytes and in lines. A real
// inbox page is some tens of kilobytes, and one with thousands of messages
// stays near a megabyte and some ten thousand lines; the limits only keep a
// runaway or hostile answer from exhausting memory (a page of nothing but line
// breaks would otherwise cost some ten bytes of memory for each of its bytes).
constexpr std::size_t kMaxPageBytes = std::size_t{32} << 20;
constexpr std::size_t kMaxPageLines = std::size_t{2} << 20;

// A page above the limits: an error of the account that sent it.
class EPageTooLarge : public base::Exception {
 public:
  using Exception::Exception;
  static EPageTooLarge Bytes(std::size_t size);
  static EPageTooLarge Lines();
};

// What a page line holds, found while the page is split, so that the scan
// copies most table lines without searching them.
enum PageMark : std::uint8_t {
  kMarkTableEnd = 1,     // "</table>"
  kMarkServiceLink = 2,  // "/cgi-bin"
  kMarkHeaderImage = 4,  // "nf.gif", how every column-title image name ends
  kMarkNbsp = 8,         // "&nbsp;"
};

// The inbox page as an ordered list of text lines, split at each CR LF, CR or
// LF (a final line break makes no empty last line). Every way to make one
// raises EPageTooLarge above kMaxPageBytes or kMaxPageLines.
class PageLines {
 public:
  PageLines() = default;
  // Lines of a copy of the text.
  explicit PageLines(std::string_view text);
  // Lines of text read into a buffer of its own, which they keep.
  PageLines(std::unique_ptr<char[]> text, std::size_t size);
  // Lines of text that the caller keeps, unchanged, for as long as the lines
  // are used: a large page is not copied.
  static PageLines Borrowing(std::string_view text);

  std::size_t Count() const { return m_lines.size(); }
  std::string_view operator[](std::size_t i) const {
    return {m_text + m_lines[i].begin, m_lines[i].sizeAndMarks & kSizeMask};
  }
  // The PageMark bits of the markers line i holds; exact, never a guess.
  std::uint8_t Marks(std::size_t i) const {
    return static_cast<std::uint8_t>(m_lines[i].sizeAndMarks >> kMarksShift);
  }
  // How many lines hold "/cgi-bin".
  std::size_t ServiceLinkLines() const { return m_serviceLinkLines; }
  std::size_t TextSize() const { return m_size; }
  // Whether line i is followed by CR LF in the page.
  bool EndsInCrLf(std::size_t i) const {
    const std::size_t next = i + 1 < m_lines.size() ? m_lines[i + 1].begin : m_size;
    // Between two lines stands one line break, and only CR LF takes two bytes.
    return next - (m_lines[i].begin + (m_lines[i].sizeAndMarks & kSizeMask)) == 2;
  }
  // Lines i to j - 1 with the line breaks after them, as the page has them.
  std::string_view WithBreaks(std::size_t i, std::size_t j) const {
    const std::size_t end = j < m_lines.size() ? m_lines[j].begin : m_size;
    return {m_text + m_lines[i].begin, end - m_lines[i].begin};
  }

 private:
  // Eight bytes a line: the index of a page of short lines stays a fraction
  // of the page. Packed by hand, not in bit-fields: a bit-field is stored by
  // reading its word first, and that read of a page of the index not touched
  // yet costs a page fault of its own before the write's.
  struct Line {
    std::uint32_t begin;
    std::uint32_t sizeAndMarks;  // the size below kMarksShift, the PageMark bits above
  };
  static constexpr unsigned kMarksShift = 28;
  static constexpr std::uint32_t kSizeMask = (std::uint32_t{1} << kMarksShift) - 1;
  static_assert(kMaxPageBytes <= kSizeMask);
  void Split();
  void AddLine(std::size_t begin, std::size_t end, std::uint8_t marks);

  std::unique_ptr<char[]> m_owned;  // empty when borrowing
  const char* m_text = nullptr;
  std::size_t m_size = 0;
  std::vector<Line> m_lines;
  std::size_t m_serviceLinkLines = 0;
};

}  // namespace check
