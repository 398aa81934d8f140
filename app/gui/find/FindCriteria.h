#pragma once
// What the find window's controls hold, and the search request built from
// it: a pure function of the form, so every option can be checked without
// a window or a catalogue.

#include "foundation/Records.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace QuorvaneGui {

enum class DateOption { DoesntMatter, LastWeek, PastMonth, LastYear, SpecifyDates };
enum class SizeOption { DoesntMatter, SpecifySize };

struct FindForm {
    QString fileName;
    QString contains;
    QString lookIn; // a medium's label, as typed or chosen
    DateOption dateOption = DateOption::DoesntMatter;
    QString dateType = QStringLiteral("Modified Date");
    QString from;
    QString to;
    SizeOption sizeOption = SizeOption::DoesntMatter;
    QString sizeBound = QStringLiteral("at least");
    QString size = QStringLiteral("0");
    QString maxRows = QStringLiteral("200");
    bool compressed = false;
    QString mp3Title;
    QString mp3Artist;
    QString mp3Album;
};

struct FindRequest {
    // Media holds only the label asked for (trimmed); the search looks the
    // medium up by it (an empty or unknown label searches every medium).
    QuorvaneSDK::SearchCriteria criteria;
    bool searchInCompressed = false;
    bool searchInMP3 = false;
};

FindRequest buildFindRequest(const FindForm& form, const QuorvaneSDK::Date& now);

// The number a text starts with ("100 KB" gives 100); 0 when it starts
// with none. A decimal comma reads like a point.
double leadingNumber(const QString& text);

// A date typed by the user, and whether a time of day was typed with it.
struct TypedDate {
    QDate date;
    QTime time; // valid only when typed
    bool hasTime() const { return time.isValid(); }
};

// A date (with or without a time) as `locale` writes it: its numbers in the
// locale's order of day, month and year whatever separates them ("1/3/2020"
// is 3 January in en_US, 1 March in en_GB), two-digit years in the usual
// window (from 80 years back to 19 ahead of `today`), month names as its
// short and long forms write them; and ISO dates ("2020-03-01 14:30")
// anywhere. nullopt when the text reads as none.
std::optional<TypedDate> readTypedDate(const QString& text, const QLocale& locale = QLocale(),
                                       const QDate& today = QDate::currentDate());

// The bound a typed date gives: the date at its time, or at the start of
// the day (lower bound) or its last second (upper bound, so that "To" takes
// in the whole day) when no time was typed.
QuorvaneSDK::Date dateBound(const TypedDate& typed, bool upper);

// What the window understood, for the line beside a date box: the date in
// the locale's long form (with the time, or "the whole day" for an upper
// bound without one), "not a date" for a text that reads as none, empty for
// an empty text.
QString understoodDate(const QString& text, bool upper, const QLocale& locale = QLocale());

} // namespace QuorvaneGui
