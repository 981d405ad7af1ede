/*
 * Pulls values and words out of header lines and encodes bytes as Base64 with "=" padding; the
 * functions share no state and need no call order.
 */
#include "net/header_stand_ins.h"

namespace net::stand_in {

std::string FieldValue(const base::StringList& headers, std::string name) {
  if (headers.empty()) return {};
  if (name.empty() || name.back() != ':') name += ':';
  std::string wanted = base::UpperCase(name);
  for (std::size_t i = 0; i < headers.size(); ++i) {
    // The line's prefix is upper-cased too, so the match ignores letter case; a line shorter than
    // the name yields a shorter prefix and never matches.
    if (base::UpperCase(headers[i].substr(0, wanted.size())) != wanted) continue;
    std::string value = base::Trim(headers[i].substr(headers[i].find(':') + 1));
    // A following line that starts with a space or tab continues the value; an empty line ends the
    // run.
    for (std::size_t j = i + 1; j < headers.size() && !headers[j].empty() &&
                                (headers[j][0] == ' ' || headers[j][0] == '\t');
         ++j) {
      value += ' ' + base::Trim(headers[j]);
    }
    return value;
  }
  return {};
}

std::string ExtractWord(std::string text, int count, bool onlyWord) {
  for (int i = 0; i < count; ++i) {
    std::size_t space = text.find(' ');
    if (space == std::string::npos) return {};
    // For "HTTP/1.1 200 OK" with count 1, this leaves "200 OK", and onlyWord then gives "200".
    text = base::Trim(text.substr(space + 1));
  }
  if (onlyWord) {
    std::size_t space = text.find(' ');
    if (space != std::string::npos) text = base::Trim(text.substr(0, space));
  }
  return base::Trim(text);
}

std::string Base64Encode(std::string_view text) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Each three bytes form one 24-bit number, cut into four 6-bit alphabet indices.
  for (; i + 2 < text.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(text[i]) << 16) |
                 (static_cast<unsigned char>(text[i + 1]) << 8) |
                 static_cast<unsigned char>(text[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One byte left gives two characters and "==", two bytes give three characters and "=".
  std::size_t left = text.size() - i;
  if (left > 0) {
    unsigned v = static_cast<unsigned>(static_cast<unsigned char>(text[i]) << 16);
    if (left == 2) v |= static_cast<unsigned>(static_cast<unsigned char>(text[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    if (left == 2) out += kAlphabet[(v >> 6) & 63];
  }
  while (out.size() % 4 != 0) out += '=';
  return out;
}

}  // namespace net::stand_in
