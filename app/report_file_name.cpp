#include "app/report_file_name.h"

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <array>

#include "base/strings.h"

namespace app {
namespace {

constexpr char kEscape = '%';
// Ends a shortened name, before the digest; '~' after kEscape never occurs in
// a name that was not shortened.
constexpr std::string_view kShortenedMark = "%~";
constexpr std::size_t kDigestHexDigits = 32;

// The Unicode characters of Windows-1252 bytes 0x80 to 0x9F; 0 where the code
// page leaves the byte undefined (Windows reads those as C1 controls).
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The stems (text before the first '.') of the program's own files in the data
// directory: the executable, the profile table, its index, the settings file,
// and whatever temporary or backup files they come with.
constexpr std::array<std::string_view, 2> kReservedStems = {"inboxer", "rozazav"};

// The Unicode character of an ANSI byte, or 0 for a byte that must be escaped.
char32_t FileNameChar(unsigned char b) {
  if (b < 0x20 || b == 0x7F || b == '/' || b == kEscape) return 0;
  if (b >= 0x80 && b <= 0x9F) return kCp1252High[b - 0x80];
  return b;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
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
    char32_t c = (i == 0 && escapeFirst) ? 0 : FileNameChar(b);
    if (c == 0) {
      AppendEscaped(name, b);
    } else {
      AppendUtf8(name, c);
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

}  // namespace app
