#include "net/quoted_printable.h"

#include <string_view>

#include "base/exception.h"
#include "os/message_loop.h"

namespace net {
namespace {

constexpr char kEscape = '=';        // starts "=XX", or alone at the end a soft break
constexpr char kEndOfFile = '\x1A';  // a line ending in it gets no line break
constexpr std::string_view kLineBreak = "\r\n";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of one line, its escapes replaced; a final "=" is left in place.
std::string DecodeLine(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == kEscape && i + 2 < line.size()) {
      const int high = HexValue(line[i + 1]);
      const int low = HexValue(line[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += line[i];
  }
  return out;
}

}  // namespace

TQuotedPrintable::TQuotedPrintable(const base::StringList& lines, std::string& output)
    : m_lines(lines), m_output(output) {}

void TQuotedPrintable::Decode() {
  m_stop = false;
  std::string paragraph;
  auto append = [&paragraph](std::string_view bytes) {
    if (paragraph.size() + bytes.size() > kParagraphBufferSize) {
      throw base::Exception("Paragraph is too large");
    }
    paragraph += bytes;
  };
  for (std::size_t i = 0; i < m_lines.size() && !m_stop; ++i) {
    // The soft break is read from the decoded line, so a "=3D" at its end is
    // one too.
    std::string bytes = DecodeLine(m_lines[i]);
    const bool soft = !bytes.empty() && bytes.back() == kEscape;
    if (soft) bytes.pop_back();
    append(bytes);
    if (soft && i + 1 < m_lines.size()) continue;
    if (!soft && (bytes.empty() || bytes.back() != kEndOfFile)) append(kLineBreak);
    m_output += paragraph;
    paragraph.clear();
    os::ProcessMessages();
  }
}

}  // namespace net
