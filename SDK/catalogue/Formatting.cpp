/*
 * Turns byte counts into text with a unit and maps media types to and from their names. FormatSize
 * picks the unit and rounds to tenths. patternText then groups the whole part with groupedDigits
 * and adds at most one decimal; with leaveOriginal, plainNumber's ungrouped text is used instead.
 * The one-argument FormatSize reads its locale from a process-wide optional guarded by a mutex, so
 * setNumberLocale and resetNumberLocale may run while other threads format.
 */
#include "catalogue/Formatting.h"

#include <array>
#include <cmath>
#include <mutex>
#include <optional>

namespace QuorvaneSDK::Formatting {

namespace {

std::mutex localeMutex;

// Empty: the default locale at the time of each call.
std::optional<QLocale>& configuredLocale() {
    static std::optional<QLocale> locale;
    return locale;
}

// Digits of a non-negative whole number with the locale's grouping; 0 gives
// "" as a "#,###" placeholder shows no leading zero.
QString groupedDigits(qint64 whole, const QLocale& locale) {
    if (whole <= 0)
        return {};
    const QString digits = QString::number(whole);
    const QString separator = locale.groupSeparator();
    QString out;
    out.reserve(digits.size() + digits.size() / 3 * separator.size());
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that starts a group of three counted from the right:
        // for 1234567 (7 digits) that is at i = 1 and i = 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

// Plain text of a number without grouping ("1234.5", "6000000000000").
QString plainNumber(double value, const QLocale& locale) {
    // Fixed notation below 1e15 writes large byte counts in full digits; larger magnitudes switch
    // to exponent form.
    QString text = std::fabs(value) < 1e15
                       ? QString::number(value, 'f', QLocale::FloatingPointShortest)
                       : QString::number(value, 'g', QLocale::FloatingPointShortest);
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}

// "#,###.#" when the value has a fraction, "#,###" otherwise.
QString patternText(double value, const QLocale& locale) {
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    if (!std::isfinite(magnitude))
        return plainNumber(value, locale);
    // Rounding to tenths before the split lets a fraction carry into the whole part: 2.98 gives
    // tenths = 30, written "3", because a zero tenth is dropped.
    const bool fractional = value - std::floor(value) > 0;
    const qint64 tenths = std::llround(magnitude * 10.0);
    // A value that rounds to zero, such as -0.04, gets no minus sign, and groupedDigits gives it
    // no digits.
    QString text = negative && tenths != 0 ? QStringLiteral("-") : QString();
    text += groupedDigits(tenths / 10, locale);
    if (fractional && tenths % 10 != 0)
        text += locale.decimalPoint() + QString::number(tenths % 10);
    return text;
}

// Indexed by the numeric value of MediaType, which get_MediaTypeSTR casts to an index; values out
// of range take the first entry.
const std::array<const char*, 9> kMediaTypeNames = {
    "Unknow",  "CDRom",      "NETWORK",   "Removable", "PCMCIA",
    "AudioCD", "FloppyDisk", "SmartCard", "FixedHD",
};

} // namespace

void setNumberLocale(const QLocale& locale) {
    std::lock_guard lock(localeMutex);
    configuredLocale() = locale;
}

void resetNumberLocale() {
    std::lock_guard lock(localeMutex);
    configuredLocale().reset();
}

QLocale numberLocale() {
    std::lock_guard lock(localeMutex);
    // The copy is taken under the lock, so a later setNumberLocale cannot change a format already
    // under way.
    return configuredLocale().value_or(QLocale());
}

FormattedSize FormatSize(double size, bool leaveOriginal) {
    return FormatSize(size, leaveOriginal, numberLocale());
}

FormattedSize FormatSize(double size, bool leaveOriginal, const QLocale& locale) {
    FormattedSize result;
    if (leaveOriginal) {
        result.Size = size;
        result.Formatted = plainNumber(size, locale);
        result.Unity = QStringLiteral(" B");
        result.UnityEnum = SizeType::bytes;
        return result;
    }

    double x = size;
    QString unit = QStringLiteral(" B");
    SizeType unitEnum = SizeType::bytes;
    // Comparisons are strict, so exactly 1024 bytes stays " B". 1536 bytes becomes 1.5 KB;
    // 2,048,000 bytes becomes 2000 KB, then 2 MB.
    if (x > 1024) {
        x /= 1024;
        unit = QStringLiteral(" KB");
        unitEnum = SizeType::KBytes;
        if (x > 1000) {
            x /= 1000;
            unit = QStringLiteral(" MB");
            unitEnum = SizeType::MBytes;
            if (x > 1000) {
                x /= 1000;
                unit = QStringLiteral(" GB");
                unitEnum = SizeType::GBytes;
            }
        }
    }
    // nearbyint follows the default rounding mode: half to even.
    if (std::isfinite(x))
        x = std::nearbyint(x * 10.0) / 10.0;

    result.Size = x;
    result.Unity = unit;
    result.UnityEnum = unitEnum;
    // Infinities and NaN skipped the rounding above, and patternText writes them through
    // plainNumber.
    result.Formatted = patternText(x, locale) + unit;
    return result;
}

QString get_MediaTypeSTR(qint32 type) {
    if (type < 0 || type >= static_cast<qint32>(kMediaTypeNames.size()))
        return QString::fromLatin1(kMediaTypeNames[0]);
    return QString::fromLatin1(kMediaTypeNames[static_cast<size_t>(type)]);
}

QString get_MediaTypeSTR(MediaType type) {
    return get_MediaTypeSTR(static_cast<qint32>(type));
}

MediaType get_MediaTypeENUM(const QString& name) {
    static const std::array<std::pair<const char*, MediaType>, 9> order = {{
        {"AudioCD", MediaType::AudioCD},
        {"CDRom", MediaType::CDRom},
        {"FixedHD", MediaType::FixedHD},
        {"FloppyDisk", MediaType::FloppyDisk},
        {"NETWORK", MediaType::NETWORK},
        {"PCMCIA", MediaType::PCMCIA},
        {"Removable", MediaType::Removable},
        {"Unknow", MediaType::Unknow},
        {"SmartCard", MediaType::SmartCard},
    }};
    // Linear search over all nine names; this table is in another order than kMediaTypeNames but
    // holds the same names.
    for (const auto& [text, value] : order) {
        if (name == QLatin1String(text))
            return value;
    }
    return MediaType::Unknow;
}

} // namespace QuorvaneSDK::Formatting
