/*
 * Parses freedesktop key-file bytes in memory, with no file access. FindKeyFileValue scans line by
 * line while tracking whether the current group matches. ExecArguments chains
 * UnescapeKeyFileString, SplitQuoted over the whole line, and RemoveFieldCodes over each resulting
 * word, failing as a whole if any step fails.
 */
#include "os/desktop_entry.h"

namespace os {
namespace {

constexpr char kLineEnd = '\n';
constexpr char kCommentStart = '#';
constexpr char kGroupOpen = '[';
constexpr char kGroupClose = ']';
constexpr char kKeySeparator = '=';
constexpr char kEscape = '\\';
constexpr char kQuote = '"';
constexpr char kFieldCodeStart = '%';

// Field codes of Exec: the current ones, then the deprecated ones, which are
// dropped the same way.
constexpr std::string_view kFieldCodes =
    "fFuUick"
    "dDnNvm";
// Characters a backslash makes literal inside a double-quoted argument.
constexpr std::string_view kQuotedEscapable = "\"`$\\";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The arguments of an unescaped Exec line with the quoting undone; nullopt
// when a quote is not closed.
std::optional<std::vector<std::string>> SplitQuoted(std::string_view s) {
  // Quotes may join runs into one word: `a"b c"d` gives "ab cd", `""` gives one empty word, and an
  // unclosed quote yields nullopt.
  std::vector<std::string> words;
  std::size_t i = 0;
  for (;;) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i == s.size()) return words;
    std::string word;
    while (i < s.size() && !IsBlank(s[i])) {
      if (s[i] != kQuote) {
        word += s[i++];
        continue;
      }
      ++i;
      for (;;) {
        if (i == s.size()) return std::nullopt;
        char c = s[i++];
        if (c == kQuote) break;
        // A backslash before any other character is kept with it: `"a\b"` gives `a\b`. In `"a\"`
        // the quote is escaped, so the run stays open and the result is nullopt.
        if (c == kEscape && i < s.size() && kQuotedEscapable.find(s[i]) != std::string_view::npos) {
          c = s[i++];
        }
        word += c;
      }
    }
    words.push_back(std::move(word));
  }
}

struct Expanded {
  std::string text;
  bool onlyFieldCodes = false;  // field codes and nothing else: the argument goes
};

// One argument with its field codes removed; nullopt for a '%' that starts no
// field code.
std::optional<Expanded> RemoveFieldCodes(std::string_view word) {
  Expanded out;
  bool hadFieldCode = false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] != kFieldCodeStart) {
      out.text += word[i];
      continue;
    }
    // A '%' as the last character starts no field code and makes the argument malformed.
    if (++i == word.size()) return std::nullopt;
    if (word[i] == kFieldCodeStart) {
      out.text += kFieldCodeStart;
    } else if (kFieldCodes.find(word[i]) != std::string_view::npos) {
      hadFieldCode = true;
    } else {
      return std::nullopt;
    }
  }
  // Example: "%u" leaves empty text with a field code, so it is dropped; "%%" leaves "%" and
  // stays; `""` had no field code, so it stays empty.
  out.onlyFieldCodes = hadFieldCode && out.text.empty();
  return out;
}

}  // namespace

std::optional<std::string_view> FindKeyFileValue(std::string_view bytes, std::string_view group,
                                                 std::string_view key) {
  bool inGroup = false;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find(kLineEnd, pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = TrimBlanks(bytes.substr(pos, end - pos));
    // After a last line with no LF, pos passes the size and the loop ends.
    pos = end + 1;
    if (line.empty() || line.front() == kCommentStart) continue;
    if (line.front() == kGroupOpen) {
      // A malformed header such as "[abc" also clears inGroup, so the keys after it belong to no
      // group.
      inGroup = line.size() >= 2 && line.back() == kGroupClose &&
                line.substr(1, line.size() - 2) == group;
      continue;
    }
    if (!inGroup) continue;
    // Only the first '=' separates, so the value may itself contain '='; "Exec = a=b " yields
    // "a=b".
    std::size_t separator = line.find(kKeySeparator);
    if (separator == std::string_view::npos) continue;
    if (TrimBlanks(line.substr(0, separator)) == key) {
      return TrimBlanks(line.substr(separator + 1));
    }
  }
  return std::nullopt;
}

std::string UnescapeKeyFileString(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A trailing lone backslash is copied as it stands.
    if (value[i] != kEscape || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        // Unknown escapes stay whole, e.g. `\"` is left for SplitQuoted to read as a literal
        // quote.
        out += kEscape;
        out += value[i];
    }
  }
  return out;
}

std::optional<std::vector<std::string>> ExecArguments(std::string_view value) {
  // Unescaping must come first: the file's `\\"` becomes `\"`, which the quoting step then reads
  // as a literal quote.
  std::optional<std::vector<std::string>> words = SplitQuoted(UnescapeKeyFileString(value));
  if (!words) return std::nullopt;
  std::vector<std::string> arguments;
  for (const std::string& word : *words) {
    std::optional<Expanded> expanded = RemoveFieldCodes(word);
    if (!expanded) return std::nullopt;
    if (!expanded->onlyFieldCodes) arguments.push_back(std::move(expanded->text));
  }
  // An empty program name names no program.
  if (!arguments.empty() && arguments.front().empty()) arguments.clear();
  return arguments;
}

}  // namespace os
