#include "common/CellText.h"

#include "catalogue/Formatting.h"

#include <QRegularExpression>

namespace QuorvaneGui {

namespace {

QString withLongYear(QString format) {
    // "yy" alone, not part of "yyyy".
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    return format.replace(twoDigitYear, QStringLiteral("yyyy"));
}

} // namespace

QString shortDateTimeFormat(const QLocale& locale) {
    return withLongYear(locale.dateTimeFormat(QLocale::ShortFormat));
}

QString shortDateFormat(const QLocale& locale) {
    return withLongYear(locale.dateFormat(QLocale::ShortFormat));
}

QString sizeText(double bytes, bool leaveOriginal) {
    const QuorvaneSDK::FormattedSize size =
        QuorvaneSDK::Formatting::FormatSize(bytes, leaveOriginal);
    // The size pattern writes no digit for zero.
    if (size.Size == 0)
        return QStringLiteral("0") + size.Unity;
    return size.Formatted;
}

} // namespace QuorvaneGui
