/*
 * Turns UTF-8 profile text into the ANSI text the profile table stores, refusing it rather than
 * changing it. Both public functions go through AnsiText, which converts the text exactly, rejects
 * control characters and checks that the table's code page can hold the result. Only when that
 * fails is FirstUnstorable walked to name the character at fault. ProfileFieldText then checks the
 * field width, and ProfilePasswordText checks the password limit and that the encoded password can
 * be stored as well.
 */
#include "check/profile_text.h"

#include "base/strings.h"
#include "base/utf8.h"
#include "config/password.h"

namespace check {
namespace {

std::string Quoted(const std::string& utf8) { return "\"" + utf8 + "\""; }

// Whether the table can hold the ANSI text; without a code page, only
// whether the text is ANSI.
bool Storable(std::optional<config::DbfCodePage> page, const std::string& ansi) {
  return !page || config::AnsiToDbfExact(*page, ansi).has_value();
}

// The UTF-8 character of text at which the conversion to the table fails.
std::string FirstUnstorable(const std::string& utf8, std::optional<config::DbfCodePage> page) {
  // Steps one UTF-8 character at a time: the byte at pos plus any continuation bytes (10xxxxxx)
  // after it, so "Bü" gives 'B', then the two bytes C3 BC.
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t length = 1;
    while (pos + length < utf8.size() &&
           (static_cast<unsigned char>(utf8[pos + length]) & 0xC0) == 0x80) {
      ++length;
    }
    std::string ch = utf8.substr(pos, length);
    std::optional<std::string> ansi = base::Utf8ToAnsiExact(ch);
    // Each character is converted on its own, so the first one with no ANSI form or no place in
    // the code page is returned; if every character passes alone, the result is empty.
    if (!ansi || !Storable(page, *ansi)) return ch;
    pos += length;
  }
  return {};
}

std::string AnsiText(const std::string& utf8, const std::string& what,
                     std::optional<config::DbfCodePage> page) {
  std::optional<std::string> ansi = base::Utf8ToAnsiExact(utf8);
  if (ansi) {
    for (char c : *ansi) {
      // This check runs only after a successful conversion, and it refuses bytes below 0x20 as
      // well as DEL.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        throw EProfileText("the " + what + " " + Quoted(utf8) + " holds a control character");
      }
    }
  }
  if (!ansi || !Storable(page, *ansi)) {
    std::string bad = FirstUnstorable(utf8, page);
    throw EProfileText(
        "the " + what + " " + Quoted(utf8) + " holds " +
        (base::IsValidUtf8(bad) ? Quoted(bad) : std::string("bytes that are not UTF-8")) +
        ", which the profile table cannot hold");
  }
  return *ansi;
}

}  // namespace

std::string ProfileFieldText(const std::string& utf8, const std::string& what,
                             std::optional<config::DbfCodePage> page, std::size_t width) {
  std::string ansi = AnsiText(utf8, what, page);
  if (ansi.size() > width) {
    throw EProfileText("the " + what + " is longer than " +
                       base::IntToStr(static_cast<int>(width)) + " characters");
  }
  return ansi;
}

std::string ProfilePasswordText(const std::string& utf8, std::optional<config::DbfCodePage> page) {
  std::string ansi = AnsiText(utf8, "password", page);
  if (ansi.size() > config::kMaxPasswordLength) {
    throw EProfileText("the password is longer than " +
                       base::IntToStr(static_cast<int>(config::kMaxPasswordLength)) +
                       " characters");
  }
  // What is stored is the encoded password, which must survive as well.
  if (!Storable(page, config::EncodePassword(ansi))) {
    throw EProfileText("the password " + Quoted(utf8) +
                       " holds a character that the profile table cannot store in its encoded "
                       "form");
  }
  return ansi;
}

}  // namespace check
