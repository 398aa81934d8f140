#pragma once
// A rectangular progress bar: fills in one of four directions and prints its
// percentage (and a caption) in the middle; where the bar covers the text the
// text shows in inverted colours. Its face (Picture1) is an image kept
// between repaints and drawn again on every change of a property.

#include "ProgressTypes.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QVariantMap>
#include <QWidget>

namespace NX_ProgressBar {

class NX_ProgressBar_ : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE set_Value)
    Q_PROPERTY(double Max READ Max WRITE set_Max)
    Q_PROPERTY(QString Caption READ Caption WRITE set_Caption)
    Q_PROPERTY(bool ShowPercent READ ShowPercent WRITE set_ShowPercent)
    Q_PROPERTY(NX_ProgressBar::PB_Orientation Orientation READ Orientation WRITE set_Orientation)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE set_ForeColor)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE set_BackColor)
    Q_PROPERTY(QPixmap Picture READ Picture WRITE set_Picture)
    Q_PROPERTY(QFont Font READ Font WRITE set_Font)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE set_AutoSize)

public:
    explicit NX_ProgressBar_(QWidget* parent = nullptr);

    double Value() const { return m_Value; }
    void set_Value(double v);
    double Max() const { return m_Max; }
    void set_Max(double v);
    QString Caption() const { return m_Caption; }
    void set_Caption(const QString& v);
    bool ShowPercent() const { return m_ShowPercent; }
    void set_ShowPercent(bool v);
    PB_Orientation Orientation() const { return m_Orientation; }
    void set_Orientation(PB_Orientation v);
    quint32 ForeColor() const { return m_ForeColor; }
    void set_ForeColor(quint32 v);
    quint32 BackColor() const { return m_BackColor; }
    void set_BackColor(quint32 v);
    QPixmap Picture() const { return m_Picture; }
    void set_Picture(const QPixmap& v);
    QFont Font() const { return font(); }
    void set_Font(const QFont& v);
    // "Determines whether a control is automatically resized to display its entire contents."
    bool AutoSize() const { return m_AutoSize; }
    void set_AutoSize(bool v);

    // Draws the face again.
    void Update();
    // Places the face one border inside the control and draws it again.
    void UserControl_Resize();

    // The saved properties: read with their defaults for what is missing,
    // written without the values that equal their defaults.
    void ReadProperties(const QVariantMap& bag);
    QVariantMap WriteProperties();

    // The face as last drawn and the text printed on it.
    QImage Picture1() const;
    QRect faceRect() const;
    QString text() const { return m_text; }
    int percent() const { return m_percent; }

    QSize sizeHint() const override;

signals:
    void PropertyChanged(const QString& name);
    void MouseDown(short Button, short Shift, float X, float y);
    void MouseMove(short Button, short Shift, float X, float y);
    void MouseUp(short Button, short Shift, float X, float y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void changed(const char* name);
    void applyAutoSize();
    // A hidden widget gets no resize event: the face follows the size when read.
    void syncToSize() const;

    double m_Value = 50;
    double m_Max = 100;
    QString m_Caption;
    bool m_ShowPercent = true;
    PB_Orientation m_Orientation = Horizontal_LeftRight;
    quint32 m_ForeColor = 0xFF0000;
    quint32 m_BackColor = 0xFFFFFF;
    QPixmap m_Picture;
    bool m_AutoSize = false;

    QImage m_face;
    QString m_text;
    int m_percent = 0;
    bool m_loading = false;
};

// The mouse button and modifier words the mouse events carry (1 left,
// 2 right, 4 middle; 1 Shift, 2 Ctrl, 4 Alt).
short mouseButtonWord(Qt::MouseButtons buttons);
short shiftWord(Qt::KeyboardModifiers modifiers);

} // namespace NX_ProgressBar
