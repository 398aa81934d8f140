/*
 * A status-bar panel made of an optional 16-pixel picture and a text label side by side; the
 * picture label stays hidden whenever no icon is set.
 */
#include "StatusPanel.h"

#include <QHBoxLayout>
#include <QLabel>

namespace QuorvaneGui {

StatusPanel::StatusPanel(const QString& name, QWidget* parent)
    : QWidget(parent), m_picture(new QLabel(this)), m_text(new QLabel(this)) {
    setObjectName(name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(m_picture);
    // The text takes all the spare width; the picture keeps its own size.
    layout->addWidget(m_text, 1);
    m_picture->hide();
}

QString StatusPanel::text() const {
    return m_text->text();
}

void StatusPanel::setText(const QString& text) {
    m_text->setText(text);
}

void StatusPanel::setPicture(const QIcon& icon) {
    m_hasPicture = !icon.isNull();
    m_picture->setPixmap(m_hasPicture ? icon.pixmap(16, 16) : QPixmap());
    m_picture->setVisible(m_hasPicture);
}

void StatusPanel::clear() {
    setText(QString());
    setPicture(QIcon());
}

} // namespace QuorvaneGui
