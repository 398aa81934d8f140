/*
 * Dialog for the PostgreSQL connection, with user and password on one tab and host and database
 * name on the other. The ConnectionDialog base supplies the OK and check buttons. The constructor
 * builds both pages, styles the window, puts a '#' echo style on the password box, fills the four
 * boxes from the stored connection settings and fixes the size. fillDefaults fills the credentials
 * from the PostgreSQL defaults. candidate gathers the trimmed box contents into PostgreSQL
 * connection parameters and adds the stored SQL-logging flag.
 */
#include "settings/ServerSettingsDialog.h"

#include "common/WindowStyle.h"

#include "engine/Database.h"
#include "foundation/DatabaseConnection.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace QuorvaneGui {

using QuorvaneSDK::ConnectionParameters;

namespace {

// A password box shows "#" for every character.
class HashPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // The returned int is the character code the password box shows in place of each typed
        // character.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QLabel* label(const QString& text, const QString& name, QWidget* parent, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QLineEdit* textBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMinimumWidth(240);
    return box;
}

} // namespace

ServerSettingsDialog::ServerSettingsDialog(QWidget* parent) : ConnectionDialog(parent) {
    setObjectName(QStringLiteral("ConfiguraSqlServer"));
    setWindowTitle(QStringLiteral("PostgreSQL setup"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SmartTab_SqlServer"));
    // The pages create m_user, m_password, m_host and m_databaseName, so they must be built before
    // the lines below touch those boxes.
    m_tabs->addTab(credentialsPage(), QStringLiteral("Credentials"));
    m_tabs->addTab(addressPage(), QStringLiteral("Address"));
    layout->addWidget(m_tabs);
    auto* below = new QHBoxLayout;
    below->addStretch(1);
    below->addWidget(makeOkButton(this));
    layout->addLayout(below);
    applyWindowStyle(this);
    // After the styling, so that the password's own style is the last word.
    auto* hashes = new HashPasswordStyle;
    // QWidget::setStyle does not take ownership of the style, so parenting it to the box deletes
    // it together with the box.
    hashes->setParent(m_password);
    m_password->setStyle(hashes);
    m_password->setEchoMode(QLineEdit::Password);

    // Read only after every box exists; the boxes start with the stored host, database name,
    // password and user.
    QuorvaneSDK::DatabaseConnection stored;
    m_host->setText(stored.get_DBSqlServerHost());
    m_databaseName->setText(stored.get_DBSqlServerDatabaseName());
    m_password->setText(stored.get_DBSqlServerUserPassword());
    m_user->setText(stored.get_DBSqlServerUserName());
    // Fixed to the size hint taken after the boxes are filled, so the window cannot be resized.
    setFixedSize(sizeHint());
}

QWidget* ServerSettingsDialog::credentialsPage() {
    // Parented to m_tabs, which the constructor creates before calling this.
    auto* page = new QWidget(m_tabs);
    auto* grid = new QGridLayout(page);
    grid->addWidget(
        label(QStringLiteral("Database credentials"), QStringLiteral("Labels_3"), page, true), 0, 0,
        1, 3);
    m_user = textBox(QStringLiteral("Text_username"), page);
    m_password = textBox(QStringLiteral("Text_Password"), page);
    grid->addWidget(label(QStringLiteral("User"), QStringLiteral("Labels_0"), page), 1, 0);
    grid->addWidget(m_user, 1, 1);
    grid->addWidget(label(QStringLiteral("Password"), QStringLiteral("Labels_1"), page), 2, 0);
    grid->addWidget(m_password, 2, 1);
    auto* defaults = new QPushButton(QStringLiteral("Defaults"), page);
    defaults->setObjectName(QStringLiteral("ButtonPlus_defaults"));
    defaults->setToolTip(QStringLiteral("Inserisce i valori di default"));
    defaults->setAutoDefault(false);
    connect(defaults, &QPushButton::clicked, this, &ServerSettingsDialog::fillDefaults);
    // Spans the user and password rows, beside both boxes.
    grid->addWidget(defaults, 1, 2, 2, 1);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* ServerSettingsDialog::addressPage() {
    auto* page = new QWidget(m_tabs);
    auto* grid = new QGridLayout(page);
    grid->addWidget(
        label(QStringLiteral("Database address"), QStringLiteral("Labels_4"), page, true), 0, 0, 1,
        2);
    m_host = textBox(QStringLiteral("Text_hostname"), page);
    // The host box accepts a bare host or host:port, as its placeholder tells the user.
    m_host->setPlaceholderText(QStringLiteral("host or host:port"));
    m_databaseName = textBox(QStringLiteral("Text_DatabaseName"), page);
    grid->addWidget(label(QStringLiteral("Host"), QStringLiteral("Labels_2"), page), 1, 0);
    grid->addWidget(m_host, 1, 1);
    grid->addWidget(label(QStringLiteral("Database"), QStringLiteral("Labels_5"), page), 2, 0);
    grid->addWidget(m_databaseName, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(makeCheckButton(page));
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    return page;
}

// Only user and password have defaults here; the dialog then switches to the Address tab (index 1)
// and focuses the host box, since the host is left for the user to type.
void ServerSettingsDialog::fillDefaults() {
    const QuorvaneSDK::ConnectionParameters defaults =
        QuorvaneSDK::ConnectionParameters::defaults(QuorvaneSDK::DatabaseEngine::PostgreSql);
    m_user->setText(defaults.userName);
    m_password->setText(defaults.password);
    m_tabs->setCurrentIndex(1);
    m_host->setFocus();
}

QuorvaneSDK::ConnectionParameters ServerSettingsDialog::candidate() const {
    // Every field is trimmed, the password included, so spaces at either end of a password are not
    // kept.
    QuorvaneSDK::ConnectionParameters chosen = QuorvaneSDK::ConnectionParameters::postgresql(
        m_host->text().trimmed(), m_databaseName->text().trimmed(), m_user->text().trimmed(),
        m_password->text().trimmed());
    // The dialog has no box for SQL logging, so the stored flag is carried over unchanged.
    chosen.logSql = storedLogSql();
    return chosen;
}

} // namespace QuorvaneGui
