#pragma once
// What the two database dialogs share: "Check connection" tries the values
// typed on a temporary connection and stores nothing; "OK" opens the
// catalogue they name, brings it up to date and only then stores them, so
// a catalogue that cannot be used never becomes the working one. Closing
// the dialog with its window button (or Escape) stores nothing; Enter is OK.

#include "settings/SettingsText.h"

#include "foundation/ConnectionParameters.h"

#include <QDialog>

class QPushButton;

namespace QuorvaneGui {

class ConnectionDialog : public QDialog {
    Q_OBJECT

public:
    explicit ConnectionDialog(QWidget* parent = nullptr);

    // The connection the typed values describe.
    virtual QuorvaneSDK::ConnectionParameters candidate() const = 0;

    // "Check connection": the result in a box titled "Database connection
    // to be verified". True when the catalogue answered.
    bool checkConnection();
    // "OK": stores the values and closes the dialog when the catalogue
    // can be used; otherwise says why and stays open. True when stored.
    bool confirm();

    void setMessageShower(MessageShower shower) { m_shower = std::move(shower); }

protected:
    // The "Check connection" and "OK" buttons, wired to the two steps.
    QPushButton* makeCheckButton(QWidget* parent);
    QPushButton* makeOkButton(QWidget* parent);
    // SQLite: whether a missing catalogue file may be made (asks the user).
    virtual bool allowCreating(const QuorvaneSDK::ConnectionParameters& settings);
    // SQLite: whether a file of another program's may take the catalogue's
    // tables (asks the user).
    virtual bool allowAddingToOtherData(const QuorvaneSDK::ConnectionParameters& settings);
    void tell(const BoxMessage& message);
    // The SQL debug log switch as stored (read once at opening: the
    // settings store writes a missing value back, and a check writes nothing).
    bool storedLogSql() const { return m_logSql; }

private:
    bool m_logSql = false;
    MessageShower m_shower;
};

} // namespace QuorvaneGui
