/*
 * Turns the find form's texts into a FindRequest: trimmed names, a date range, a size bound and a
 * row limit. A typed date is read first as three numbers in the locale's day, month and year
 * order, with an optional time. Failing that, the locale's and then the C locale's short and long
 * formats are tried. Two-digit years are placed in a window around today. leadingNumber gives the
 * numeric boxes a lenient reading, and understoodDate shows the user how a date box will be read.
 */
#include "find/FindCriteria.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace QuorvaneSDK;

namespace QuorvaneGui {

// Reads only a number at the start, after blanks, with a comma or dot as the decimal mark. For
// example, "12,5 MB" gives 12.5, ".5" gives 0.5 and "MB 12" gives 0. A value too large for a
// double also gives 0.
double leadingNumber(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*([+-]?(?:\d+(?:[.,]\d*)?|[.,]\d+)))"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0;
    QString digits = match.captured(1);
    digits.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

namespace {

enum class Part { Day, Month, Year };

// Decimal digits of any script become ASCII ones ("۲۰۲۰" reads as 2020).
QString asciiDigits(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.isDigit() && c.unicode() > 127)
            c = QChar(u'0' + c.digitValue());
    return out;
}

// The order of day, month and year in the locale's short date form.
QList<Part> numericOrder(const QLocale& locale) {
    // Falls back to day, month, year when d, M or y is missing from the format. Otherwise the
    // parts are ordered by where their letter first appears; for example, "M/d/yy" gives month,
    // day, year.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QList<QPair<qsizetype, Part>> found;
    for (const auto& [letter, part] :
         {QPair<QChar, Part>(u'd', Part::Day), QPair<QChar, Part>(u'M', Part::Month),
          QPair<QChar, Part>(u'y', Part::Year)}) {
        const qsizetype at = format.indexOf(letter);
        if (at < 0)
            return {Part::Day, Part::Month, Part::Year};
        found.append({at, part});
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return {found[0].second, found[1].second, found[2].second};
}

// A two-digit year in the window from 80 years back to 19 years ahead.
int windowedYear(int twoDigits, const QDate& today) {
    // Worked case for a 2024 today: latest is 2043 and the century base is 2000. Then 43 gives
    // 2043, 44 gives 2044, which is above latest and becomes 1944, and 05 gives 2005.
    const int latest = today.year() + 19;
    const int year = latest / 100 * 100 + twoDigits;
    return year > latest ? year - 100 : year;
}

// Three numbers in the locale's order. A year of four digits may lead
// (ISO: year, month, day) or end (day and month in the locale's order).
QDate numericDate(const QStringList& numbers, const QList<Part>& localeOrder, const QDate& today) {
    QList<Part> order = localeOrder;
    // The middle number is always a day or a month, so more than two digits there rejects the
    // text.
    if (numbers[1].size() > 2)
        return QDate();
    // A leading year must have exactly four digits and forces year, month, day. For example,
    // "2024-03-07" is 7 March whatever the locale.
    if (numbers[0].size() > 2) {
        if (numbers[0].size() != 4 || numbers[2].size() > 2)
            return QDate();
        order = {Part::Year, Part::Month, Part::Day};
    } else if (numbers[2].size() > 2) {
        if (numbers[2].size() != 4)
            return QDate();
        order.removeOne(Part::Year);
        order.append(Part::Year);
    }
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const int value = numbers[i].toInt();
        switch (order[i]) {
        case Part::Day:
            day = value;
            break;
        case Part::Month:
            month = value;
            break;
        case Part::Year:
            year = numbers[i].size() == 4 ? value : windowedYear(value, today);
            break;
        }
    }
    // An impossible combination such as day 31 of month 2 gives an invalid QDate, which
    // readTypedDate reports as no date.
    return QDate(year, month, day);
}

QTime typedTime(const QRegularExpressionMatch& m) {
    int hour = m.captured(QStringLiteral("hour")).toInt();
    const QString half = m.captured(QStringLiteral("half")).toLower();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return QTime();
        // On a 12-hour clock, 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15. Hours outside 1
        // to 12 are rejected when AM or PM is given.
        hour = hour % 12 + (half == QLatin1String("p") ? 12 : 0);
    }
    // A missing seconds group is an empty capture, and toInt gives 0 for it. QTime itself rejects
    // an hour above 23 or a minute above 59.
    return QTime(hour, m.captured(QStringLiteral("minute")).toInt(),
                 m.captured(QStringLiteral("second")).toInt());
}

// Month names and the like, as the locale's own forms (and the C locale's)
// write them; a two-digit year of such a form goes through the window too.
std::optional<TypedDate> namedDate(const QString& text, const QLocale& locale, const QDate& today) {
    // The first format that reads the text wins: the user's locale before C, short before long,
    // and date-with-time before date alone within each.
    for (const QLocale& l : {locale, QLocale::c()}) {
        for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
            const QString dateTimeFormat = l.dateTimeFormat(type);
            const QDateTime dateTime = l.toDateTime(text, dateTimeFormat);
            const QString dateFormat = l.dateFormat(type);
            QDate date = dateTime.isValid() ? dateTime.date() : l.toDate(text, dateFormat);
            if (!date.isValid())
                continue;
            const QString used = dateTime.isValid() ? dateTimeFormat : dateFormat;
            // A format without yyyy read only two year digits, so those digits are put through the
            // same window as numeric years.
            if (!used.contains(QLatin1String("yyyy")))
                date = QDate(windowedYear(date.year() % 100, today), date.month(), date.day());
            return TypedDate{date, dateTime.isValid() ? dateTime.time() : QTime()};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<TypedDate> readTypedDate(const QString& text, const QLocale& locale,
                                       const QDate& today) {
    // Digits of other scripts are made ASCII first so that toInt reads the captured numbers.
    const QString t = asciiDigits(text).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Three numbers with any separators, then maybe a time ("14:30",
    // "2:30 PM", "14:30:05").
    static const QRegularExpression numeric(QStringLiteral(
        R"(^(\d{1,4})[\s./-]+(\d{1,2})[\s./-]+(\d{1,4})\.?)"
        R"((?:(?:\s*[T,]\s*|\s+)(?<hour>\d{1,2}):(?<minute>\d{2})(?::(?<second>\d{2}))?)"
        R"((?:\s*(?<half>[AaPp])\.?\s*[Mm]\.?)?)?$)"));
    const QRegularExpressionMatch m = numeric.match(t);
    // Separators may be any mix of blanks, dots, slashes and hyphens, and one trailing dot is
    // allowed. For example, "7.3.2024 14:30" and "2024-03-07T14:30" both match.
    if (m.hasMatch()) {
        const QDate date =
            numericDate({m.captured(1), m.captured(2), m.captured(3)}, numericOrder(locale), today);
        // A text that fits the numeric pattern but makes no valid date is not retried with the
        // named formats.
        if (!date.isValid())
            return std::nullopt;
        TypedDate typed{date, QTime()};
        // The hour group is captured only when the optional time part matched, so a date alone
        // keeps an invalid time, meaning none was given.
        if (m.hasCaptured(QStringLiteral("hour"))) {
            typed.time = typedTime(m);
            if (!typed.time.isValid())
                return std::nullopt;
        }
        return typed;
    }
    // Texts outside the numeric pattern, such as ones with month names, go to the locale formats.
    return namedDate(t, locale, today);
}

Date dateBound(const TypedDate& typed, bool upper) {
    // Without a time, a lower bound starts at 00:00 and an upper bound ends at 23:59:59, so an
    // upper date includes that whole day.
    const QTime time = typed.hasTime() ? typed.time : upper ? QTime(23, 59, 59) : QTime(0, 0);
    return Date::fromDateTime(QDateTime(typed.date, time));
}

QString understoodDate(const QString& text, bool upper, const QLocale& locale) {
    // An empty box gives no message at all, unlike a box that cannot be read.
    if (text.trimmed().isEmpty())
        return QString();
    const std::optional<TypedDate> typed = readTypedDate(text, locale);
    if (!typed)
        return QStringLiteral("not a date");
    QString shown = locale.toString(typed->date, QLocale::LongFormat);
    if (typed->hasTime())
        shown += QLatin1Char(' ') + locale.toString(typed->time, QLocale::ShortFormat);
    else if (upper)
        shown += QStringLiteral(" (the whole day)");
    return shown;
}

namespace {

// Any text other than the two names, the empty one included, selects the modification date.
DateType dateTypeOf(const QString& text) {
    if (text == QLatin1String("Accessed Date"))
        return DateType::AccessedDate;
    if (text == QLatin1String("Created Date"))
        return DateType::CreatedDate;
    return DateType::ModifiedDate;
}

CriteriaDate dateCriteria(const FindForm& form, const Date& now) {
    CriteriaDate d;
    // The preset ranges step whole days back on the Date's numeric value; for example, LastWeek
    // spans now minus 7 to now.
    const auto daysBack = [&](int days) {
        d.ModifiedFrom = Date(now.toDouble() - days);
        d.ModifiedTo = now;
    };
    switch (form.dateOption) {
    case DateOption::DoesntMatter:
        d.IgnoreThis = true;
        break;
    case DateOption::LastWeek:
        daysBack(7);
        break;
    case DateOption::PastMonth:
        daysBack(30);
        break;
    case DateOption::LastYear:
        daysBack(365);
        break;
    case DateOption::SpecifyDates:
        // A box that reads as no date leaves its bound open.
        if (const std::optional<TypedDate> from = readTypedDate(form.from))
            d.ModifiedFrom = dateBound(*from, false);
        if (const std::optional<TypedDate> to = readTypedDate(form.to))
            d.ModifiedTo = dateBound(*to, true);
        // Only specified dates take a date type from the form; the presets keep CriteriaDate's
        // default.
        d.DateType = dateTypeOf(form.dateType);
        break;
    }
    return d;
}

CriteriaSize sizeCriteria(const FindForm& form) {
    CriteriaSize s;
    if (form.sizeOption == SizeOption::DoesntMatter) {
        s.IgnoreThis = true;
        return s;
    }
    // Any bound other than "at least" means at most, so exactly one of the two flags is set.
    s.AtLeast = form.sizeBound == QLatin1String("at least");
    s.AtMost = !s.AtLeast;
    // Text after the number, such as a unit, is not read here.
    s.Size = leadingNumber(form.size);
    return s;
}

qint32 maxRowsOf(const QString& text) {
    // Rounded first: "2.6" gives 3, "-5" gives -5 and a blank box gives 0.
    const double value = std::round(leadingNumber(text));
    // A number beyond 32 bits asks for every row, as 0 does.
    return std::abs(value) < 2147483647.0 ? static_cast<qint32>(value) : 0;
}

} // namespace

FindRequest buildFindRequest(const FindForm& form, const Date& now) {
    FindRequest request;
    SearchCriteria& c = request.criteria;
    c.Media.Label = form.lookIn.trimmed();
    c.FileName = form.fileName.trimmed();
    c.WordsContained = form.contains.trimmed();
    c.Date = dateCriteria(form, now);
    c.Size = sizeCriteria(form);
    c.MaxRows = maxRowsOf(form.maxRows);
    c.MP3.Title = form.mp3Title.trimmed();
    c.MP3.Artist = form.mp3Artist.trimmed();
    c.MP3.Album = form.mp3Album.trimmed();
    // Tags are searched only when at least one tag box is non-blank after trimming.
    request.searchInMP3 =
        !c.MP3.Title.isEmpty() || !c.MP3.Artist.isEmpty() || !c.MP3.Album.isEmpty();
    request.searchInCompressed = form.compressed;
    return request;
}

} // namespace QuorvaneGui
