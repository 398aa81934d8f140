#include "foundation/OleDate.h"

#include <cmath>

namespace QuorvaneSDK {
namespace {

constexpr double kMsPerDay = 86400000.0;

QDate epoch() {
    return QDate(1899, 12, 30);
}

} // namespace

Date Date::fromDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return Date();
    const QDateTime local = dateTime.toLocalTime();
    const double days = static_cast<double>(epoch().daysTo(local.date()));
    const double fraction = local.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the fraction still counts forward from midnight, so
    // its sign is the opposite of the day count's (-1.25 = 1899-12-29 06:00).
    return Date(days < 0 ? days - fraction : days + fraction);
}

Date Date::fromDate(const QDate& date) {
    if (!date.isValid())
        return Date();
    return Date(static_cast<double>(epoch().daysTo(date)));
}

Date Date::fromParts(int year, int month, int day, int hour, int minute, int second) {
    return fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
}

Date Date::fromExactParts(int year, int month, int day, int hour, int minute, int second) {
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return fromParts(year, month, day, hour, minute, second);
    // Days from a civil date (proleptic Gregorian), counted from 1899-12-30.
    const qint64 y = qint64(year) - (month <= 2 ? 1 : 0);
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const double days = double(era * 146097 + doe - 693899);
    const double fraction = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0) / kMsPerDay;
    return Date(days < 0 ? days - fraction : days + fraction);
}

Date Date::now() {
    return fromDateTime(QDateTime::currentDateTime());
}

Date Date::today() {
    return fromDate(QDate::currentDate());
}

QDateTime Date::toDateTime() const {
    return QDateTime(date(), time());
}

QDate Date::date() const {
    if (!std::isfinite(m_value))
        return epoch();
    double whole = std::trunc(m_value);
    // A fraction that rounds up to a full day moves to the next day.
    const double ms = std::round(std::fabs(m_value - whole) * kMsPerDay);
    if (ms >= kMsPerDay)
        whole += m_value < 0 ? -1.0 : 1.0;
    return epoch().addDays(static_cast<qint64>(whole));
}

QTime Date::time() const {
    if (!std::isfinite(m_value))
        return QTime(0, 0);
    const double whole = std::trunc(m_value);
    qint64 ms = static_cast<qint64>(std::round(std::fabs(m_value - whole) * kMsPerDay));
    if (ms >= static_cast<qint64>(kMsPerDay))
        ms = 0;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

namespace {

void twoDigits(char* out, int value) {
    out[0] = char('0' + value / 10);
    out[1] = char('0' + value % 10);
}

} // namespace

bool Date::writeText(char* out) const {
    if (!std::isfinite(m_value) || std::fabs(m_value) > 3.0e6)
        return false;
    // The same rounding as date() and time(): to the millisecond, a full
    // day carried into the date; the text then drops the milliseconds.
    qint64 days = static_cast<qint64>(std::trunc(m_value));
    qint64 ms = static_cast<qint64>(std::round(std::fabs(m_value - double(days)) * kMsPerDay));
    if (ms >= static_cast<qint64>(kMsPerDay)) {
        days += m_value < 0 ? -1 : 1;
        ms = 0;
    }
    // Civil date from a day count (proleptic Gregorian, as QDate counts);
    // 1899-12-30 is day 693,899 after 0000-03-01.
    const qint64 z = days + 693899;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const qint64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 1 || year > 9999)
        return false;
    const int seconds = int(ms / 1000);
    twoDigits(out, int(year / 100));
    twoDigits(out + 2, int(year % 100));
    out[4] = '-';
    twoDigits(out + 5, month);
    out[7] = '-';
    twoDigits(out + 8, day);
    out[10] = ' ';
    twoDigits(out + 11, seconds / 3600);
    out[13] = ':';
    twoDigits(out + 14, seconds / 60 % 60);
    out[16] = ':';
    twoDigits(out + 17, seconds % 60);
    return true;
}

} // namespace QuorvaneSDK
