#pragma once
// "yyyy-MM-dd HH:mm:ss" (or with a "T"), the form the catalogue stores dates
// in, read without the parsers and the local-zone conversion, which cost
// more than the rest of a file's row when a folder of 100,000 files is
// listed. The stored wall-clock time is taken as it stands.

#include "foundation/OleDate.h"

#include <QDate>

#include <optional>

namespace QuorvaneSDK {

// `at(i)` gives the code of the text's character i (bytes or UTF-16 units);
// nullopt for any text that is not a valid date of that form.
template <typename CharAt>
std::optional<Date> storedDate(int length, CharAt at) {
    if (length != 19 || at(4) != '-' || at(7) != '-' || (at(10) != ' ' && at(10) != 'T') ||
        at(13) != ':' || at(16) != ':')
        return std::nullopt;
    auto number = [&at](int from, int digits, int* out) {
        int n = 0;
        for (int i = from; i < from + digits; ++i) {
            const int c = at(i);
            if (c < '0' || c > '9')
                return false;
            n = n * 10 + (c - '0');
        }
        *out = n;
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!number(0, 4, &y) || !number(5, 2, &mo) || !number(8, 2, &d) || !number(11, 2, &h) ||
        !number(14, 2, &mi) || !number(17, 2, &s))
        return std::nullopt;
    if (!QDate::isValid(y, mo, d) || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return Date::fromExactParts(y, mo, d, h, mi, s);
}

} // namespace QuorvaneSDK
