#pragma once
// What the find window's controls hold, and the search request built from
// it: a pure function of the form, so every option can be checked without
// a window or a catalogue.

#include "foundation/Records.h"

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

// A date (with or without a time) in the user's short or long form, ISO
// form, or day/month/year; nullopt when the text reads as none.
std::optional<QuorvaneSDK::Date> readDate(const QString& text);

} // namespace QuorvaneGui
