/*
 * Helpers for the settings windows: reading a number box into a 16-bit field, normalising a
 * comma-separated extension list, and showing one modal message box.
 */
#include "settings/SettingsText.h"

#include "common/WindowStyle.h"

#include <QStringList>
#include <cmath>

namespace QuorvaneGui {

qint16 leadingNumber16(const QString& text) {
    int i = 0;
    const int n = int(text.size());
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    double value = 0;
    bool anyDigit = false;
    // Digits before and after a point are summed into one double. For example, "  +2.5kB" skips
    // the blanks and the sign, reads 2.5 and stops at 'k', then rounds to 2. ".5" counts as a
    // number and rounds to 0.
    for (; i < n && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        anyDigit = true;
    }
    if (i < n && text.at(i) == u'.') {
        double scale = 0.1;
        for (++i; i < n && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i, scale /= 10) {
            value += (text.at(i).unicode() - u'0') * scale;
            anyDigit = true;
        }
    }
    // A minus sign gives 0 whatever follows, so "-0.4" and "-900" both come out as 0.
    if (!anyDigit || negative)
        return 0;
    // A larger number is a size the 16-bit field cannot hold: the largest it can.
    if (value >= 32767)
        return 32767;
    return qint16(std::nearbyint(value)); // the default rounding mode: halves to even
}

QString extensionList(const QString& typed) {
    QStringList parts;
    // A part is trimmed before the emptiness test, so blank-only parts such as " " between commas
    // are dropped too. An empty text gives an empty list and so an empty string.
    for (const QString& part : typed.split(QLatin1Char(',')))
        if (!part.trimmed().isEmpty())
            parts.append(part.trimmed());
    return parts.join(QLatin1Char(','));
}

void showBoxMessage(QWidget* parent, const BoxMessage& message) {
    // A local box with only an OK button: exec() blocks until the user closes it. A details text
    // is set only when there is one, so there is no details button otherwise.
    QMessageBox box(message.icon, message.title, message.text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    if (!message.details.isEmpty())
        box.setDetailedText(message.details);
    applyWindowStyle(&box);
    box.exec();
}

} // namespace QuorvaneGui
