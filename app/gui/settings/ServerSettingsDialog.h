#pragma once
// "PostgreSQL setup": the server's credentials (user, password shown
// masked, the defaults button) on the first page; its address (host with
// an optional ":port", database name) and the check on the second; OK
// below both.

#include "settings/ConnectionDialog.h"

class QLineEdit;
class QTabWidget;

namespace QuorvaneGui {

class ServerSettingsDialog : public ConnectionDialog {
    Q_OBJECT

public:
    explicit ServerSettingsDialog(QWidget* parent = nullptr);

    QuorvaneSDK::ConnectionParameters candidate() const override;

    // The default user and password of the server catalogue; the host
    // stays as typed and gets the focus.
    void fillDefaults();

private:
    QWidget* credentialsPage();
    QWidget* addressPage();

    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_databaseName = nullptr;
};

} // namespace QuorvaneGui
