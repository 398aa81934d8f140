#pragma once
// Dates and sizes as the windows show them.

#include <QLocale>
#include <QString>

namespace QuorvaneGui {

// The locale's short date and time form with a four-digit year ("M/d/yyyy
// h:mm AP" in en_US), so a date copied from a grid reads back as the same day.
QString shortDateTimeFormat(const QLocale& locale = QLocale());
// The same for a date alone ("M/d/yyyy").
QString shortDateFormat(const QLocale& locale = QLocale());

// A size as FormatSize writes it, "0 B" for nothing (not a bare " B").
QString sizeText(double bytes, bool leaveOriginal = false);

} // namespace QuorvaneGui
