/*
 * Shared helpers for the settings tests: they clear Database.ini and Quorvane.ini from the test
 * home folder, read Database.ini's text, store a test catalogue's connection through
 * ConnectionParameters, and list the texts a BoxRecorder caught.
 */
#include "SettingsTestSupport.h"

#include "foundation/ConnectionParameters.h"

#include "foundation/DatabaseConnection.h"

#include <QDir>
#include <QFile>

namespace QuorvaneTest {

void removeSettingsFiles() {
    const QDir home(homeFolder());
    // The result of QFile::remove is ignored, so a missing file is not an error.
    QFile::remove(home.filePath(QStringLiteral("Database.ini")));
    QFile::remove(home.filePath(QStringLiteral("Quorvane.ini")));
}

QString databaseIni() {
    QFile file(QuorvaneSDK::DatabaseConnection::settingsFile());
    // A missing or unreadable file gives an empty string, which before/after comparisons can still
    // use.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void storeAsProgramCatalogue(EngineDatabase& catalogue) {
    if (catalogue.engine() == Engine::SQLite) {
        // For SQLite only the file path is stored.
        QuorvaneSDK::ConnectionParameters::sqlite(catalogue.sqlitePath()).store();
        return;
    }
    // For PostgreSQL the stored connection takes the test server's host with port, user and
    // password, plus the catalogue's own database name.
    const PgServer server = pgServer();
    QuorvaneSDK::ConnectionParameters::postgresql(server.hostWithPort(), catalogue.pgDatabase(),
                                                  server.user, server.password)
        .store();
}

QStringList BoxRecorder::texts() const {
    QStringList all;
    for (const QuorvaneGui::BoxMessage& m : boxes)
        all.append(m.text);
    return all;
}

} // namespace QuorvaneTest
