#include "check/page_lines.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace check {
namespace {

// A marker and the offset in it of the two bytes that announce it: a pair that
// is rare in HTML and in mail subjects, so that few bytes need a closer look.
struct Marker {
  std::string_view text;
  std::size_t anchor;
  PageMark mark;
};
constexpr Marker kTableEnd = {"</table>", 4, kMarkTableEnd};        // "bl"
constexpr Marker kServiceLink = {"/cgi-bin", 1, kMarkServiceLink};  // "cg"
constexpr Marker kHeaderImage = {"nf.gif", 2, kMarkHeaderImage};    // ".g"
constexpr Marker kNbsp = {"&nbsp;", 0, kMarkNbsp};                  // "&n"

// Whether the marker stands in the text with its anchor at `at`.
bool At(std::string_view text, std::size_t at, const Marker& m) {
  return at >= m.anchor && text.size() - (at - m.anchor) >= m.text.size() &&
         std::memcmp(text.data() + at - m.anchor, m.text.data(), m.text.size()) == 0;
}

// The bytes that may start a line break or an anchor: every byte the split
// looks at closer.
bool MayMatter(char c) {
  return c == '\r' || c == '\n' || c == 'b' || c == 'c' || c == '.' || c == '&';
}

}  // namespace

EPageTooLarge EPageTooLarge::Bytes(std::size_t size) {
  return EPageTooLarge("Inbox page too large: " + std::to_string(size) + " bytes (the limit is " +
                       std::to_string(kMaxPageBytes) + ")");
}

EPageTooLarge EPageTooLarge::Lines() {
  return EPageTooLarge("Inbox page too large: more than " + std::to_string(kMaxPageLines) +
                       " lines");
}

PageLines::PageLines(std::string_view text) {
  if (text.size() > kMaxPageBytes) throw EPageTooLarge::Bytes(text.size());
  m_owned = std::make_unique_for_overwrite<char[]>(text.size());
  if (!text.empty()) std::memcpy(m_owned.get(), text.data(), text.size());
  m_text = m_owned.get();
  m_size = text.size();
  Split();
}

PageLines::PageLines(std::unique_ptr<char[]> text, std::size_t size)
    : m_owned(std::move(text)), m_text(m_owned.get()), m_size(size) {
  if (m_size > kMaxPageBytes) throw EPageTooLarge::Bytes(m_size);
  Split();
}

PageLines PageLines::Borrowing(std::string_view text) {
  if (text.size() > kMaxPageBytes) throw EPageTooLarge::Bytes(text.size());
  PageLines page;
  page.m_text = text.data();
  page.m_size = text.size();
  page.Split();
  return page;
}

// One pass over the text finds the line breaks and the markers together. The
// vector loop only picks out the bytes worth a look (a line break, or the two
// bytes of an anchor); Look() decides, so both loops find the same.
void PageLines::Split() {
  const std::string_view text(m_text, m_size);
  const std::size_t n = text.size();
  std::size_t lineBegin = 0;
  std::size_t pairedLf = std::string_view::npos;  // the LF of a CR LF: no line of its own
  std::uint8_t marks = 0;
  // HTML lines run some tens of bytes; room for lines of 16 bytes on average
  // spares most regrowing, and the room no line takes is never touched.
  m_lines.reserve(std::min(n / 16 + 1, kMaxPageLines));

  auto look = [&](std::size_t at) {
    switch (text[at]) {
      case '\n':
        if (at == pairedLf) {
          lineBegin = at + 1;
          return;
        }
        [[fallthrough]];
      case '\r':
        AddLine(lineBegin, at, marks);
        marks = 0;
        lineBegin = at + 1;
        if (text[at] == '\r') pairedLf = at + 1;
        return;
      case 'b':
        if (At(text, at, kTableEnd)) marks |= kMarkTableEnd;
        return;
      case 'c':
        if (!(marks & kMarkServiceLink) && At(text, at, kServiceLink)) {
          marks |= kMarkServiceLink;
          ++m_serviceLinkLines;
        }
        return;
      case '.':
        if (At(text, at, kHeaderImage)) marks |= kMarkHeaderImage;
        return;
      case '&':
        if (At(text, at, kNbsp)) marks |= kMarkNbsp;
        return;
      default:
        return;
    }
  };

  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i b = _mm_set1_epi8('b');
  const __m128i l = _mm_set1_epi8('l');
  const __m128i c = _mm_set1_epi8('c');
  const __m128i dot = _mm_set1_epi8('.');
  const __m128i g = _mm_set1_epi8('g');
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i nn = _mm_set1_epi8('n');
  // Each round reads 16 bytes and the 16 that follow them by one.
  for (; n - at >= 17; at += 16) {
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + 1));
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(here, cr), _mm_cmpeq_epi8(here, lf));
    hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(here, b), _mm_cmpeq_epi8(next, l)));
    __m128i cOrDot = _mm_or_si128(_mm_cmpeq_epi8(here, c), _mm_cmpeq_epi8(here, dot));
    hit = _mm_or_si128(hit, _mm_and_si128(cOrDot, _mm_cmpeq_epi8(next, g)));
    hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(here, amp), _mm_cmpeq_epi8(next, nn)));
    for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(hit)); bits != 0; bits &= bits - 1) {
      look(at + static_cast<std::size_t>(__builtin_ctz(bits)));
    }
  }
#endif
  for (; at < n; ++at) {
    if (MayMatter(text[at])) look(at);
  }
  if (lineBegin < n) AddLine(lineBegin, n, marks);
}

void PageLines::AddLine(std::size_t begin, std::size_t end, std::uint8_t marks) {
  if (m_lines.size() == kMaxPageLines) throw EPageTooLarge::Lines();
  m_lines.push_back(
      {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end - begin), marks});
}

}  // namespace check
