/*
 * Takes the zone field out of the locale's long time format and formats a time with what is left.
 */
#include "check/long_time.h"

namespace check {
namespace {

// Blanks that part fields: the space, and the no-break spaces some locales put
// before the day period.
bool IsBlank(QChar c) { return c == u' ' || c == u'\u00A0' || c == u'\u202F'; }

}  // namespace

QString TimeFormatWithoutZone(const QString& format) {
  QString out;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == u'\'') quoted = !quoted;
    if (quoted || c != u't') {
      out += c;
      continue;
    }
    while (i + 1 < format.size() && format[i + 1] == u't') ++i;
    if (out.endsWith(u'(') && i + 1 < format.size() && format[i + 1] == u')') {
      out.chop(1);
      ++i;
    }
    // Blanks before the field are dropped; with none, the blanks after it are skipped, so "h:mm:ss
    // t" and "t h:mm:ss" both give "h:mm:ss".
    qsizetype blanks = 0;
    while (blanks < out.size() && IsBlank(out[out.size() - 1 - blanks])) ++blanks;
    if (blanks > 0) {
      out.chop(blanks);
    } else {
      while (i + 1 < format.size() && IsBlank(format[i + 1])) ++i;
    }
  }
  return out;
}

QString LongTimeFormat(const QLocale& locale) {
  return TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat));
}

QString LongTime(const QLocale& locale, QTime time) {
  return locale.toString(time, LongTimeFormat(locale));
}

}  // namespace check
