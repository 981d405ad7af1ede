#include "check/report_file_name.h"

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <array>

#include "base/strings.h"
#include "base/utf8.h"

namespace check {
namespace {

constexpr char kEscape = '%';
// Ends a shortened name, before the digest; '~' after kEscape never occurs in
// a name that was not shortened.
constexpr std::string_view kShortenedMark = "%~";
constexpr std::size_t kDigestHexDigits = 32;

// The stems (text before the first '.') of the program's own files in the data
// directory: the executable, the profile table, its index, the settings file,
// and whatever temporary or backup files they come with.
constexpr std::array<std::string_view, 2> kReservedStems = {"inboxer", "rozazav"};

// Whether an ANSI byte stands in a name as itself (in UTF-8) rather than
// escaped: not a control byte, '/', the escape itself, nor one of the bytes
// Windows-1252 leaves undefined (which Windows reads as C1 controls).
bool IsNameByte(unsigned char b) {
  if (b < 0x20 || b == 0x7F || b == '/' || b == kEscape) return false;
  const char32_t c = base::AnsiToCodePoint(b);
  return c < 0x80 || c > 0x9F;
}

void AppendEscaped(std::string& out, unsigned char b) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  out += kEscape;
  out += kHex[b >> 4];
  out += kHex[b & 0x0F];
}

bool IsReserved(std::string_view description) {
  std::string_view stem = description.substr(0, description.find('.'));
  for (std::string_view reserved : kReservedStems) {
    if (base::SameText(stem, reserved)) return true;
  }
  return false;
}

std::string Digest(std::string_view description) {
  QByteArray hash = QCryptographicHash::hash(
      QByteArrayView(description.data(), static_cast<qsizetype>(description.size())),
      QCryptographicHash::Sha256);
  return hash.toHex().left(kDigestHexDigits).toStdString();
}

}  // namespace

std::string ReportFileName(std::string_view description) {
  if (description.empty()) return std::string(1, kEscape);
  bool escapeFirst = description[0] == '.' || description[0] == '-' || IsReserved(description);

  std::string name;
  // Where each character of the name ends, so a shortened name never cuts an
  // escape or a UTF-8 sequence in two.
  std::size_t cut = 0;
  const std::size_t kKeep = kMaxReportNameBytes - kShortenedMark.size() - kDigestHexDigits;
  for (std::size_t i = 0; i < description.size(); ++i) {
    auto b = static_cast<unsigned char>(description[i]);
    if ((i == 0 && escapeFirst) || !IsNameByte(b)) {
      AppendEscaped(name, b);
    } else {
      name += base::AnsiToUtf8(description.substr(i, 1));
    }
    if (name.size() <= kKeep) cut = name.size();
  }
  if (name.size() <= kMaxReportNameBytes) return name;
  name.resize(cut);
  name += kShortenedMark;
  name += Digest(description);
  return name;
}

std::string ReportFilePath(const std::string& dataDir, std::string_view description) {
  return dataDir + ReportFileName(description);
}

}  // namespace check
