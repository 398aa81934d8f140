#pragma once
// Display texts of the catalogue: byte counts with a unit and the names of
// the media types. Pure functions; Main forwards to them.

#include "foundation/Records.h"

#include <QLocale>

namespace QuorvaneSDK::Formatting {

// A byte count made readable. Units step 1024 bytes to the KB, then 1000 KB
// to the MB and 1000 MB to the GB (so 1 MB is 1,024,000 bytes); the value is
// rounded to one decimal, half to even. With leaveOriginal the value stays
// as given, in bytes, written without grouping. Digit grouping and decimal
// point are those of numberLocale(), the user's.
FormattedSize FormatSize(double size, bool leaveOriginal = false);
// The same in a given locale: QLocale::c() for text other programs read.
FormattedSize FormatSize(double size, bool leaveOriginal, const QLocale& locale);

// The locale FormatSize uses: the program's default locale (QLocale(), the
// user's unless QLocale::setDefault chose another) until a locale is set
// here; resetNumberLocale() follows the default again.
void setNumberLocale(const QLocale& locale);
void resetNumberLocale();
QLocale numberLocale();

// "Unknow", "CDRom", ... ; any value outside the enumeration gives "Unknow".
QString get_MediaTypeSTR(MediaType type);
QString get_MediaTypeSTR(qint32 type);
// The inverse, exact and case-sensitive; any other text gives Unknow.
MediaType get_MediaTypeENUM(const QString& name);

} // namespace QuorvaneSDK::Formatting
