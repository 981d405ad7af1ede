/*
 * Loads an account's report file for display as HTML and checks links clicked in it. The file is
 * read up to limit plus one byte, decoded as UTF-8 when the bytes are valid UTF-8 and as ANSI
 * otherwise, and cut at a line or tag boundary with a notice added when it is longer than limit.
 * Each page also carries where its first part ends, at a line break before kReportFirstPartChars.
 * ReportLinkTarget resolves relative links against the login host and passes only http, https and
 * mailto targets.
 */
#include "check/report_page.h"

#include <QtCore/QLocale>
#include <QtCore/QStringDecoder>
#include <algorithm>
#include <optional>
#include <utility>

#include "check/ansi_text.h"
#include "check/report_file_name.h"
#include "os/file_read.h"

namespace check {
namespace {

QString Decode(std::string_view bytes) {
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // Pure ASCII skips the UTF-8 attempt; other bytes are kept as UTF-8 only when they decode
  // without error, and otherwise fall back to ANSI.
  if (!ascii) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError()) return text;
  }
  return FromAnsi(bytes);
}

// The report up to limit, ended where a line ends so that no tag or entity is
// left half; a report of one long line is ended before its last tag instead.
std::string_view CutAt(std::string_view bytes, std::size_t limit) {
  std::string_view kept = bytes.substr(0, limit);
  const std::size_t lineEnd = kept.rfind('\n');
  // With limit 5, "a\nb<i>" is kept as "a\nb<i" and cut to "a\n"; with limit 4 and no line break,
  // "ab<i>c" is kept as "ab<i" and cut to "ab".
  if (lineEnd != std::string_view::npos) return kept.substr(0, lineEnd + 1);
  const std::size_t tagStart = kept.rfind('<');
  return tagStart == std::string_view::npos ? kept : kept.substr(0, tagStart);
}

qsizetype FirstPartEnd(const QString& html) {
  if (html.size() <= kReportFirstPartChars) return html.size();
  // The search runs backward from kReportFirstPartChars; with no line break before that point, the
  // whole text counts as one part.
  const qsizetype lineEnd = html.lastIndexOf(QLatin1Char('\n'), kReportFirstPartChars);
  return lineEnd < 0 ? html.size() : lineEnd + 1;
}

QString Size(std::size_t bytes) {
  return QLocale::c().formattedDataSize(static_cast<qint64>(bytes));
}

QString NoReportPage(std::string_view description) {
  return QStringLiteral(
             "<html><body><p>There is no report for <b>%1</b> yet.</p>"
             "<p>A check writes one each time it reads this account's inbox.</p></body></html>")
      .arg(FromAnsi(description).toHtmlEscaped());
}

}  // namespace

ReportPage LoadReportPage(const std::string& dataDir, std::string_view description,
                          std::size_t limit) {
  // Reading one byte past limit tells a longer file from one of exactly limit bytes, which is
  // shown whole.
  const std::optional<std::string> bytes =
      os::ReadFileStart(ReportFilePath(dataDir, description), limit + 1);
  if (!bytes) {
    QString html = NoReportPage(description);
    const qsizetype end = html.size();
    return {std::move(html), false, false, end};
  }
  if (bytes->size() <= limit) {
    QString html = Decode(*bytes);
    const qsizetype end = FirstPartEnd(html);
    return {std::move(html), true, false, end};
  }
  QString html = Decode(CutAt(*bytes, limit));
  // The parser closes whatever the cut left open before this line.
  html += QStringLiteral(
              "<p><b>The report is cut here.</b> Only its first %1 are shown: a longer report "
              "would hold the window up.</p>")
              .arg(Size(limit));
  const qsizetype end = FirstPartEnd(html);
  return {std::move(html), true, true, end};
}

QUrl ReportLinkTarget(const QUrl& link, std::string_view loginHost) {
  if (!link.isValid()) return {};
  QUrl target = link;
  if (link.isRelative()) {
    const QUrl service(QStringLiteral("http://") + FromAnsi(loginHost) + QLatin1Char('/'),
                       QUrl::StrictMode);
    // An empty host, or one that does not give a valid URL with a host, yields an empty QUrl,
    // which refuses the link.
    if (loginHost.empty() || !service.isValid() || service.host().isEmpty()) return {};
    target = service.resolved(link);
  }
  const QString scheme = target.scheme().toLower();
  if (scheme == QLatin1String("mailto")) return target.path().isEmpty() ? QUrl() : target;
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
  return target.host().isEmpty() ? QUrl() : target;
}

}  // namespace check
