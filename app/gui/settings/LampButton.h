#pragma once
// A two-state button that shows its state as a lamp: green when on, red
// when off (a disabled button shows its lamp greyed).

#include <QToolButton>

namespace QuorvaneGui {

class LampButton : public QToolButton {
    Q_OBJECT

public:
    LampButton(const QString& text, QWidget* parent = nullptr);

    // The pictures of the two states ("Image_LedVerde" and "Image_LedRosso").
    static QIcon greenLamp();
    static QIcon redLamp();

    // Whether the lamp shown is the green one.
    bool showsGreen() const { return m_green; }

protected:
    // Called for every change of state, also one made with signals blocked.
    void checkStateSet() override;

private:
    void showLamp(bool on);

    bool m_green = false;
};

} // namespace QuorvaneGui
