#include "find/LookInCombo.h"

#include "common/Icons.h"

#include <QLineEdit>

namespace QuorvaneGui {

LookInCombo::LookInCombo(MediaSource source, QWidget* parent)
    : QComboBox(parent), m_source(std::move(source)) {
    setObjectName(QStringLiteral("cboLookIn"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void LookInCombo::fill() {
    m_filled = true;
    const QString typed = currentText();
    clear();
    // An empty entry gives the choice of every medium back.
    addItem(QString());
    try {
        if (m_source) {
            for (const QuorvaneSDK::Media& media : m_source())
                addItem(mediaTypeIcon(media.Type), media.Label, media.id);
        }
    } catch (...) {
        // A catalogue that cannot be read leaves the list as far as it got.
    }
    setEditText(typed);
}

void LookInCombo::showPopup() {
    if (!m_filled)
        fill();
    QComboBox::showPopup();
}

} // namespace QuorvaneGui
