/*
 * Base for the database dialogs. A subclass supplies candidate() and, for SQLite, the two
 * permission questions. This class builds the "Check connection" and "OK" buttons and runs them
 * through QuorvaneApp::checkConnection and QuorvaneApp::useConnection. Every result is reported
 * through m_shower, which starts as showBoxMessage and can be replaced.
 */
#include "settings/ConnectionDialog.h"

#include "ConnectionSetup.h"

#include "foundation/DatabaseConnection.h"

#include <QPushButton>

namespace QuorvaneGui {

using QuorvaneSDK::ConnectionParameters;

namespace {

const QString kCheckTitle = QStringLiteral("Database connection to be verified");

} // namespace

ConnectionDialog::ConnectionDialog(QWidget* parent) : QDialog(parent), m_shower(showBoxMessage) {
    setModal(true);
    m_logSql = QuorvaneSDK::DatabaseConnection().get_ModalitaDebug();
}

QPushButton* ConnectionDialog::makeCheckButton(QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("Check connection"), parent);
    button->setObjectName(QStringLiteral("ButtonPlus_verifica"));
    button->setToolTip(QStringLiteral("Verifica il collegamento con il database"));
    // Not auto-default, so focusing this button never takes Enter away from OK.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this] { checkConnection(); });
    return button;
}

QPushButton* ConnectionDialog::makeOkButton(QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("OK"), parent);
    button->setObjectName(QStringLiteral("ButtonPlus_Conferma"));
    button->setToolTip(QStringLiteral("Conferma i dati inseriti"));
    // Enter in a box confirms what was typed, as in other settings dialogs.
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, [this] { confirm(); });
    return button;
}

// An empty shower makes the dialog silent: results still come back as return values.
void ConnectionDialog::tell(const BoxMessage& message) {
    if (m_shower)
        m_shower(this, message);
}

// Three outcomes. A failure at Stage::Test means the server was reached but holds no catalogue
// yet; it is reported as success with the failure's text as detail, and returns true. Any other
// failure is critical and returns false. No failure is plain success.
bool ConnectionDialog::checkConnection() {
    const QuorvaneSDK::ConnectionParameters settings = candidate();
    QuorvaneApp::Failure failure;
    {
        // Scoped, so the cursor is restored before any message box appears.
        BusyCursor busy;
        failure = QuorvaneApp::checkConnection(settings);
    }
    // Reached, but no catalogue answers there yet: OK makes one.
    if (failure.stage == QuorvaneApp::Stage::Test) {
        tell({QMessageBox::Information, kCheckTitle,
              QStringLiteral("Database connection succeeded: ") + settings.describe() +
                  QStringLiteral(" answers but holds no Quorvane catalogue yet; OK will set one "
                                 "up there."),
              failure.message()});
        return true;
    }
    if (failure.failed()) {
        tell({QMessageBox::Critical, kCheckTitle, QStringLiteral("Database connection failed!"),
              failure.message()});
        return false;
    }
    tell({QMessageBox::Information, kCheckTitle,
          QStringLiteral("Database connection succeeded: ") + settings.describe() +
              QStringLiteral(" answers."),
          QString()});
    return true;
}

// Both answers default to no, so a subclass that does not override them never creates a file or
// joins another program's data.
bool ConnectionDialog::allowCreating(const QuorvaneSDK::ConnectionParameters&) {
    return false;
}

bool ConnectionDialog::allowAddingToOtherData(const QuorvaneSDK::ConnectionParameters&) {
    return false;
}

// The permissions are asked before the busy cursor, since a subclass may ask the user. The dialog
// is accepted only when useConnection succeeds; otherwise it stays open with the typed values.
bool ConnectionDialog::confirm() {
    const QuorvaneSDK::ConnectionParameters settings = candidate();
    QuorvaneApp::UseOptions options;
    options.createMissingFile = allowCreating(settings);
    options.addToOtherData = allowAddingToOtherData(settings);
    QuorvaneApp::Failure failure;
    {
        BusyCursor busy;
        failure = QuorvaneApp::useConnection(settings, options);
    }
    if (failure.failed()) {
        tell({QMessageBox::Critical, windowTitle(),
              QStringLiteral("The settings were not changed: ") + failure.message(), QString()});
        return false;
    }
    accept();
    return true;
}

} // namespace QuorvaneGui
