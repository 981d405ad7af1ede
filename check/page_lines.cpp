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

#if defined(__SSE2__)
constexpr std::size_t kRoundBytes = 64;

// The bytes of a block of 16 worth a look, one bit a byte: CR, CR followed by
// LF, LF, and the first byte of an anchor. Reads the block and the byte after.
struct BlockHits {
  unsigned crs;
  unsigned crLfs;
  unsigned lfs;
  unsigned anchors;
};

inline BlockHits FindHits(const char* block) {
  const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 1));
  const __m128i isCr = _mm_cmpeq_epi8(here, _mm_set1_epi8('\r'));
  const __m128i nextIsLf = _mm_cmpeq_epi8(next, _mm_set1_epi8('\n'));
  __m128i anchor = _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8('b')),
                                 _mm_cmpeq_epi8(next, _mm_set1_epi8('l')));
  const __m128i cOrDot = _mm_or_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8('c')),
                                      _mm_cmpeq_epi8(here, _mm_set1_epi8('.')));
  anchor = _mm_or_si128(anchor, _mm_and_si128(cOrDot, _mm_cmpeq_epi8(next, _mm_set1_epi8('g'))));
  anchor = _mm_or_si128(anchor, _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8('&')),
                                              _mm_cmpeq_epi8(next, _mm_set1_epi8('n'))));
  return {static_cast<unsigned>(_mm_movemask_epi8(isCr)),
          static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(isCr, nextIsLf))),
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, _mm_set1_epi8('\n')))),
          static_cast<unsigned>(_mm_movemask_epi8(anchor))};
}
#endif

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

namespace {

// Out of the split's way: the limit is met once a page.
[[noreturn, gnu::cold]] void ThrowTooManyLines() { throw EPageTooLarge::Lines(); }

}  // namespace

inline void PageLines::AddLine(std::size_t begin, std::size_t end, std::uint8_t marks) {
  if (m_lines.size() == kMaxPageLines) [[unlikely]]
    ThrowTooManyLines();
  m_lines.push_back(
      {static_cast<std::uint32_t>(begin),
       static_cast<std::uint32_t>(end - begin) | static_cast<std::uint32_t>(marks) << kMarksShift});
}

// One pass over the text finds the line breaks and the markers together. The
// vector loop only picks out the bytes worth a look (a line break, or the two
// bytes of an anchor), and takes a CR LF as one break; the byte loop after it
// looks at each byte. Both find the same.
void PageLines::Split() {
  const std::string_view text(m_text, m_size);
  const std::size_t n = text.size();
  std::size_t lineBegin = 0;
  std::size_t pairedLf = std::string_view::npos;  // the LF of a CR LF: no line of its own
  std::uint8_t marks = 0;
  // HTML lines run some tens of bytes; room for lines of 16 bytes on average
  // spares most regrowing, and the room no line takes is never touched.
  m_lines.reserve(std::min(n / 16 + 1, kMaxPageLines));

  auto endLine = [&](std::size_t end, std::size_t next) {
    AddLine(lineBegin, end, marks);
    marks = 0;
    lineBegin = next;
  };
  auto lookAtAnchor = [&](std::size_t at) {
    switch (text[at]) {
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
  // Bit 0 set: the next block begins with the LF of a CR LF that the last one
  // ended.
  std::uint64_t pairedLfBit = 0;
  // Each round reads 64 bytes, and the 64 that follow them by one, in four
  // blocks of 16: a round holds some hits, so that the loop over them ends
  // where the processor guesses wrong once a round rather than once a block.
  for (; n - at >= kRoundBytes + 1; at += kRoundBytes) {
    std::uint64_t crs = 0;
    std::uint64_t crLfs = 0;
    std::uint64_t lfs = 0;
    std::uint64_t anchors = 0;
    for (unsigned k = 0; k < kRoundBytes / 16; ++k) {
      const BlockHits block = FindHits(text.data() + at + std::size_t{16} * k);
      crs |= std::uint64_t{block.crs} << (16 * k);
      crLfs |= std::uint64_t{block.crLfs} << (16 * k);
      lfs |= std::uint64_t{block.lfs} << (16 * k);
      anchors |= std::uint64_t{block.anchors} << (16 * k);
    }
    const std::uint64_t breaks = crs | (lfs & ~((crLfs << 1) | pairedLfBit));
    pairedLfBit = crLfs >> 63;
    for (std::uint64_t bits = breaks | anchors; bits != 0; bits &= bits - 1) {
      const std::uint64_t bit = bits & (0 - bits);
      const std::size_t hit = at + static_cast<std::size_t>(__builtin_ctzll(bits));
      if (breaks & bit) {
        endLine(hit, hit + ((crLfs & bit) ? 2 : 1));
      } else {
        lookAtAnchor(hit);
      }
    }
  }
  if (pairedLfBit) pairedLf = at;
#endif
  for (; at < n; ++at) {
    if (!MayMatter(text[at])) continue;
    if (text[at] == '\r') {
      endLine(at, at + 1);
      pairedLf = at + 1;
    } else if (text[at] != '\n') {
      lookAtAnchor(at);
    } else if (at == pairedLf) {
      lineBegin = at + 1;
    } else {
      endLine(at, at + 1);
    }
  }
  if (lineBegin < n) endLine(n, n);
}

}  // namespace check
