#pragma once
// The "Look in:" list: the media of a media list with the pictures of their
// types, after an empty entry for every medium. The list is read (on its
// worker) at the first opening when nobody read it yet; while it is read,
// and when it could not be, a greyed entry says so. The entries follow the
// list as it changes.

#include "common/MediaListModel.h"

#include <QComboBox>
#include <QPointer>

namespace QuorvaneGui {

class LookInCombo : public QComboBox {
    Q_OBJECT
public:
    explicit LookInCombo(QWidget* parent = nullptr);

    // The media listed (null: none but the empty entry).
    void setMediaList(MediaListModel* list);
    MediaListModel* mediaList() const { return m_list; }

    bool isFilled() const { return m_filled; }
    // What the first opening does: the entries made from the list as it is
    // now, the text typed kept.
    void fill();
    void showPopup() override;

    static inline const QString kReadingText = QStringLiteral("Reading the media...");
    static inline const QString kFailedText = QStringLiteral("The media could not be read");

private:
    void addNote(const QString& text, const QString& toolTip);

    QPointer<MediaListModel> m_list;
    bool m_filled = false;
};

} // namespace QuorvaneGui
