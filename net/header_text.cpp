#include "net/header_text.h"

#include <algorithm>

#include "base/strings.h"
#include "net/base64.h"
#include "net/quoted_printable.h"

namespace net {
namespace {

constexpr std::string_view kWordStart = "=?";
constexpr std::string_view kWordEnd = "?=";
constexpr char kWordSeparator = '?';

// The "?=" that closes the word whose charset begins at from: the first one
// whose "?" does not follow "?B" or "?Q". Only the upper-case letters protect
// it, so a lower-case "?q?=E9" closes at once.
std::size_t FindWordEnd(std::string_view text, std::size_t from) {
  for (std::size_t i = text.find(kWordEnd, from); i != std::string_view::npos;
       i = text.find(kWordEnd, i + 1)) {
    const bool afterLetter =
        i >= 2 && text[i - 2] == kWordSeparator && (text[i - 1] == 'B' || text[i - 1] == 'Q');
    if (!afterLetter) return i;
  }
  return std::string_view::npos;
}

std::string DecodeQ(std::string_view encoded) {
  const base::StringList lines{std::string(encoded)};
  std::string bytes;
  TQuotedPrintable(lines, bytes).Decode();
  const base::StringList decoded = base::SplitLines(bytes);
  return decoded.empty() ? std::string() : decoded.front();
}

// word: "charset?letter?encoded", without "=?" and "?=".
std::string DecodeWord(std::string_view word) {
  const std::size_t separator = word.find(kWordSeparator);
  if (separator == std::string_view::npos || separator + 2 >= word.size() ||
      word[separator + 2] != kWordSeparator) {
    return {};
  }
  const std::size_t letterAt = separator + 1;
  const std::string_view encoded = word.substr(letterAt + 2);
  switch (word[letterAt]) {
    case 'B':
    case 'b':
      return Base64Decode(encoded);
    case 'Q':
    case 'q':
      return DecodeQ(encoded);
    default:
      return {};
  }
}

}  // namespace

std::string DecodeHeaderText(std::string_view input) {
  std::string text(input.substr(0, kMaxCodecText));
  // Every round replaces a word by fewer bytes than it had, so this ends.
  for (std::size_t start; (start = text.find(kWordStart)) != std::string::npos;) {
    const std::size_t textAt = start + kWordStart.size();
    const std::size_t end = FindWordEnd(text, textAt);
    if (end == std::string::npos) {
      text.resize(start);
      break;
    }
    const std::string decoded = DecodeWord(std::string_view(text).substr(textAt, end - textAt));
    // Blanks after a word are dropped, before another word or plain text alike.
    const std::string after = base::Trim(std::string_view(text).substr(end + kWordEnd.size()));
    text.resize(start);
    text += decoded;
    text += after;
    std::replace(text.begin(), text.end(), '_', ' ');
    if (text.size() > kMaxCodecText) text.resize(kMaxCodecText);
  }
  return text;
}

}  // namespace net
