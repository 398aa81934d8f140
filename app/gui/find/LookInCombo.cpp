#include "find/LookInCombo.h"

#include "common/Icons.h"
#include "common/MediaListModel.h"

#include <QLineEdit>
#include <QStandardItemModel>

namespace QuorvaneGui {

LookInCombo::LookInCombo(QWidget* parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("cboLookIn"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The empty entry looks in every medium: say so rather than show a blank.
    lineEdit()->setPlaceholderText(QStringLiteral("Every medium"));
}

void LookInCombo::setMediaList(MediaListModel* list) {
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    if (list) {
        // Once shown, the entries follow the list (a load that came, a
        // medium catalogued, renamed or deleted in the main window).
        const auto refill = [this] {
            if (m_filled)
                fill();
        };
        connect(list, &QAbstractItemModel::modelReset, this, refill);
        connect(list, &QAbstractItemModel::rowsInserted, this, refill);
        connect(list, &QAbstractItemModel::rowsRemoved, this, refill);
        connect(list, &QAbstractItemModel::dataChanged, this, refill);
        connect(list, &MediaListModel::stateChanged, this, refill);
    }
    if (m_filled)
        fill();
}

void LookInCombo::addNote(const QString& text, const QString& toolTip) {
    addItem(text);
    const int row = count() - 1;
    setItemData(row, toolTip, Qt::ToolTipRole);
    // Greyed: it says something, it is no medium to look in.
    if (auto* items = qobject_cast<QStandardItemModel*>(model()))
        items->item(row)->setEnabled(false);
}

void LookInCombo::fill() {
    m_filled = true;
    const QString typed = currentText();
    clear();
    // An empty entry gives the choice of every medium back.
    addItem(QString());
    if (m_list) {
        for (int row = 0; row < m_list->rowCount(); ++row) {
            const QuorvaneSDK::Media& media = m_list->mediumAt(row);
            addItem(mediaTypeIcon(media.Type), media.Label, media.id);
        }
        if (m_list->state() == MediaListModel::State::Failed)
            addNote(kFailedText, m_list->error());
        else if (!m_list->hasLoaded())
            addNote(kReadingText, QStringLiteral("The catalogue is being read"));
    }
    setEditText(typed);
}

void LookInCombo::showPopup() {
    if (!m_filled) {
        // A list nobody asked for yet is read now, on its worker.
        if (m_list && m_list->state() == MediaListModel::State::Idle)
            m_list->reload();
        fill();
    }
    QComboBox::showPopup();
}

} // namespace QuorvaneGui
