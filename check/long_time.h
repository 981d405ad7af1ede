#pragma once

#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QTime>

namespace check {

// A time format without its zone field ('t' and its longer forms), the
// brackets around it and the blanks that part it from the rest; quoted text
// is kept as it is.
QString TimeFormatWithoutZone(const QString& format);

// The locale's long time format without its time zone: hours, minutes,
// seconds and the day-period marker where the locale has one ("h:mm:ss AP").
QString LongTimeFormat(const QLocale& locale);

// time in that format.
QString LongTime(const QLocale& locale, QTime time);

}  // namespace check
