#pragma once
// One panel of the main window's status bar: a picture and a text.

#include <QIcon>
#include <QWidget>

class QLabel;

namespace QuorvaneGui {

class StatusPanel : public QWidget {
    Q_OBJECT

public:
    StatusPanel(const QString& name, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // A null icon removes the picture.
    void setPicture(const QIcon& icon);
    bool hasPicture() const { return m_hasPicture; }
    void clear();

private:
    QLabel* m_picture;
    QLabel* m_text;
    bool m_hasPicture = false;
};

} // namespace QuorvaneGui
