/*
 * Tests LongTime, which formats a time in a locale's long time format with the time-zone field
 * left out. Also tests TimeFormatWithoutZone, which removes the zone field from a format string
 * together with any brackets around it and the blanks on one side, leaving quoted text untouched.
 */
#include "check/long_time.h"

#include <gtest/gtest.h>

namespace check {
namespace {

TEST(LongTime, IsTheLocalesLongTimeWithoutItsZone) {
  // One fixed evening time, so each expected string differs only by the locale's format.
  const QTime evening(21, 52, 11);
  struct Case {
    const char* locale;
    const char16_t* time;
  } cases[] = {
      {"en_US", u"9:52:11 PM"},
      {"de_DE", u"21:52:11"},
      {"zh_CN", u"21:52:11"},                                // the zone came first
      {"ko_KR", u"\uC624\uD6C4 9\uC2DC 52\uBD84 11\uCD08"},  // day period first
      {"fa_IR", u"\u06F2\u06F1:\u06F5\u06F2:\u06F1\u06F1"},  // the zone in brackets
      {"bg_BG", u"21:52:11 \u0447."},                        // quoted text after the time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    const QLocale locale(QString::fromLatin1(c.locale));
    EXPECT_EQ(LongTime(locale, evening).toStdU16String(), std::u16string(c.time));
  }
}

// In "HH:mm t 'Uhr'" one blank goes with the t, so one blank is left before the quote. A format
// that is only "t" becomes empty.
TEST(LongTime, TheZoneFieldGoesWithItsBracketsAndOneSideOfBlanks) {
  const struct {
    const char* format;
    const char* expected;
  } cases[] = {
      {"h:mm:ss AP t", "h:mm:ss AP"},
      {"tttt HH:mm:ss", "HH:mm:ss"},
      {"HH:mm:ss (tttt)", "HH:mm:ss"},
      {"HH:mm t 'Uhr'", "HH:mm 'Uhr'"},
      {"HH:mm 'at the' t", "HH:mm 'at the'"},  // quoted t stays
      {"HH:mm 'it''s' t", "HH:mm 'it''s'"},    // an escaped quote inside quotes
      {"HH:mm:ss", "HH:mm:ss"},
      {"t", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimeFormatWithoutZone(QString::fromLatin1(c.format)).toStdString(), c.expected)
        << c.format;
  }
}

}  // namespace
}  // namespace check
