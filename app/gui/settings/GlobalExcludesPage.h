#pragma once
// The control panel's page of the global exclude rules (Quorvane.ini
// [Exclude]): what every scan passes over unless a medium's rules say
// otherwise, one rule a line in the syntax of .gitignore.

#include <QWidget>

class QPlainTextEdit;

namespace QuorvaneGui {

class GlobalExcludesPage : public QWidget {
    Q_OBJECT
public:
    explicit GlobalExcludesPage(QWidget* parent = nullptr);

    // The rules as the page shows them (blank lines left out).
    QStringList rules() const;
    // Writes them to Quorvane.ini when they changed; false when the file
    // could not be written.
    bool save();
    // Shows the rules Quorvane.ini holds now.
    void load();

private:
    QPlainTextEdit* m_rules = nullptr;
    QStringList m_loaded;
};

} // namespace QuorvaneGui
