#pragma once
// Text legibility as the widgets' palettes give it: the contrast ratio of
// each text colour against the colour it is drawn on (the relative
// luminance formula of the web's accessibility guidelines; 4.5 is their
// least for body text). Styled sheets and painted pictures are not seen.

#include "common/Legibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStringList>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>
#include <cmath>

namespace QuorvaneTest {

inline double contrast(const QColor& a, const QColor& b) {
    return QuorvaneGui::contrastRatio(a, b);
}

// The colour behind a widget that paints no background of its own: that of
// the nearest widget up its parents that fills its background.
inline QColor backdrop(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p->autoFillBackground() || p->isWindow())
            return p->palette().color(p->backgroundRole());
    return w->palette().color(QPalette::Window);
}

// The pairs of text and background colours a widget draws its texts with.
// A widget whose style sheet paints its own background is left out: it
// sets both colours itself.
inline QList<std::pair<QColor, QColor>> textColours(const QWidget* w) {
    using P = QPalette;
    const QPalette& pal = w->palette();
    const auto pair = [&pal](P::ColorRole text, P::ColorRole back) {
        return std::pair<QColor, QColor>{pal.color(text), pal.color(back)};
    };
    if (w->styleSheet().contains(QLatin1String("background")))
        return {};
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return {pair(P::Text, P::Base), pair(P::HighlightedText, P::Highlight)};
    if (qobject_cast<const QHeaderView*>(w))
        return {pair(P::ButtonText, P::Button)};
    if (qobject_cast<const QAbstractItemView*>(w))
        return {pair(P::Text, P::Base), pair(P::Text, P::AlternateBase),
                pair(P::HighlightedText, P::Highlight)};
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return {combo->isEditable() ? pair(P::Text, P::Base) : pair(P::ButtonText, P::Button)};
    if (qobject_cast<const QTabBar*>(w))
        return {pair(P::WindowText, P::Window), pair(P::ButtonText, P::Button)};
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        QList<std::pair<QColor, QColor>> out{{pal.color(P::WindowText), backdrop(w)}};
        if (label->text().contains(QLatin1String("<a ")))
            out.append({pal.color(P::Link), backdrop(w)});
        return out;
    }
    if (auto* tool = qobject_cast<const QToolButton*>(w); tool && tool->autoRaise())
        return {{pal.color(P::ButtonText), backdrop(w)}};
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return {{pal.color(P::WindowText), backdrop(w)}};
    if (qobject_cast<const QAbstractButton*>(w))
        return {pair(P::ButtonText, P::Button)};
    if (w->isWindow())
        return {pair(P::WindowText, P::Window)};
    return {};
}

// "objectName (class): colour on colour = ratio" for each pair below
// `least` among the enabled, visible widgets of `window` and the window
// itself, one a line ("" when every text is legible).
inline QString illegibleTexts(QWidget* window, double least = 4.5) {
    QStringList out;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        if (!w->isEnabled() || !w->isVisibleTo(window))
            continue;
        const QColor selection = w->palette().color(QPalette::Highlight);
        for (const auto& [text, back] : textColours(w)) {
            const double ratio = contrast(text, back);
            // A selection is a passing state with its own shape: the
            // guidelines' least for large text is enough (Qt's own default
            // palette gives 3.7).
            const double needed = back == selection ? std::min(least, 3.0) : least;
            if (ratio < needed)
                out << QStringLiteral("%1 (%2): %3 on %4 = %5")
                           .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()),
                                text.name(), back.name())
                           .arg(ratio, 0, 'f', 2);
        }
    }
    return out.join(QLatin1Char('\n'));
}

// A dark desktop palette, as a dark theme gives one.
inline QPalette darkDesktopPalette() {
    const QColor window(45, 45, 48), text(230, 230, 230), base(30, 30, 32), button(60, 60, 64);
    QPalette p(text, button, QColor(90, 90, 96), QColor(20, 20, 22), QColor(50, 50, 54), text,
               Qt::white, base, window);
    p.setColor(QPalette::AlternateBase, QColor(40, 40, 44));
    p.setColor(QPalette::Highlight, QColor(40, 90, 160));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(120, 180, 255));
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    return p;
}

} // namespace QuorvaneTest
