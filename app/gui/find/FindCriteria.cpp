#include "find/FindCriteria.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

using namespace QuorvaneSDK;

namespace QuorvaneGui {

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

std::optional<Date> readDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QLocale locale;
    for (QLocale::FormatType format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QDateTime dateTime = locale.toDateTime(t, format);
        if (dateTime.isValid())
            return Date::fromDateTime(dateTime);
        const QDate date = locale.toDate(t, format);
        if (date.isValid())
            return Date::fromDate(date);
    }
    for (const char* format :
         {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "d/M/yyyy H:mm:ss",
          "d/M/yyyy H:mm", "d/M/yyyy", "d.M.yyyy", "d-M-yyyy"}) {
        const QDateTime dateTime = QDateTime::fromString(t, QLatin1String(format));
        if (dateTime.isValid())
            return Date::fromDateTime(dateTime);
    }
    return std::nullopt;
}

namespace {

DateType dateTypeOf(const QString& text) {
    if (text == QLatin1String("Accessed Date"))
        return DateType::AccessedDate;
    if (text == QLatin1String("Created Date"))
        return DateType::CreatedDate;
    return DateType::ModifiedDate;
}

CriteriaDate dateCriteria(const FindForm& form, const Date& now) {
    CriteriaDate d;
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
        d.ModifiedFrom = readDate(form.from).value_or(Date());
        d.ModifiedTo = readDate(form.to).value_or(Date());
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
    s.AtLeast = form.sizeBound == QLatin1String("at least");
    s.AtMost = !s.AtLeast;
    s.Size = leadingNumber(form.size);
    return s;
}

qint32 maxRowsOf(const QString& text) {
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
    request.searchInMP3 =
        !c.MP3.Title.isEmpty() || !c.MP3.Artist.isEmpty() || !c.MP3.Album.isEmpty();
    request.searchInCompressed = form.compressed;
    return request;
}

} // namespace QuorvaneGui
