/*
 * Finds field values in header lines and picks words from text. A field matches without regard to
 * case at the start of a line, its continuation lines are joined with one space, and encoded words
 * are decoded except in fields whose own syntax decoding would alter.
 */
#include "net/ms_headers.h"

#include "net/header_text.h"

namespace net {
namespace {

constexpr char kFieldEnd = ':';
constexpr char kWordBreak = ' ';

// Values that carry their own syntax, which decoding would alter.
bool KeepsEncodedWords(std::string_view field) {
  return base::SameText(field, "Content-Type") || base::SameText(field, "X-UIDL");
}

bool IsContinuation(const std::string& line) {
  return !line.empty() && (line.front() == ' ' || line.front() == '\t');
}

}  // namespace

std::string FieldValue(const TmsHeaders& headers, std::string_view name) {
  std::string field(name);
  // The colon keeps "Subject" from matching a line such as "Subject-Extra:".
  if (field.empty() || field.back() != kFieldEnd) field += kFieldEnd;
  for (auto line = headers.begin(); line != headers.end(); ++line) {
    if (line->size() < field.size() ||
        !base::SameText(std::string_view(*line).substr(0, field.size()), field)) {
      continue;
    }
    std::string value = base::Trim(std::string_view(*line).substr(field.size()));
    for (auto next = line + 1; next != headers.end() && IsContinuation(*next); ++next) {
      value += ' ';
      value += base::Trim(*next);
    }
    // The bare name, without its colon, is what KeepsEncodedWords compares.
    field.pop_back();
    return KeepsEncodedWords(field) ? value : DecodeHeaderText(value);
  }
  return {};
}

std::string ExtractWord(std::string_view text, int count, bool onlyWord) {
  std::string rest(text);
  for (int i = 0; i < count; ++i) {
    const std::size_t space = rest.find(kWordBreak);
    if (space == std::string::npos) return {};
    rest = base::Trim(std::string_view(rest).substr(space + 1));
  }
  // With no further space, npos keeps the whole rest as the word.
  if (onlyWord) rest = rest.substr(0, rest.find(kWordBreak));
  return base::Trim(rest);
}

}  // namespace net
