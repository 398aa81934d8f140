#pragma once
// The "Look in:" list: the media of the catalogue with the pictures of their
// types, read on the first opening of the list only.

#include "foundation/Records.h"

#include <QComboBox>
#include <functional>

namespace QuorvaneGui {

class LookInCombo : public QComboBox {
    Q_OBJECT
public:
    using MediaSource = std::function<QList<QuorvaneSDK::Media>()>;
    explicit LookInCombo(MediaSource source, QWidget* parent = nullptr);

    bool isFilled() const { return m_filled; }
    // What the first opening does: one entry per medium (its label) after
    // an empty one for every medium. A failing source ends the filling quietly.
    void fill();
    void showPopup() override;

private:
    MediaSource m_source;
    bool m_filled = false;
};

} // namespace QuorvaneGui
