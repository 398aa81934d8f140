#pragma once
// A fresh <base> folder (QUORVANE_HOME) and an empty catalogue on each
// engine, with the connection settings that name it.

#include "SdkTestSupport.h"

#include "FreshHome.h"

#include "ConnectionSettings.h"

namespace QuorvaneTest {

class AppCoreTest : public EngineTest {
protected:
    // The settings of the test's catalogue (the catalogue has no tables yet).
    QuorvaneApp::ConnectionSettings engineSettings() {
        if (isPostgres()) {
            const PgServer server = pgServer();
            return QuorvaneApp::ConnectionSettings::postgresql(
                server.hostWithPort(), engineDatabase().pgDatabase(), server.user, server.password);
        }
        return QuorvaneApp::ConnectionSettings::sqlite(engineDatabase().sqlitePath());
    }
    // Settings that cannot connect on the test's engine.
    QuorvaneApp::ConnectionSettings brokenSettings() {
        QuorvaneApp::ConnectionSettings s = engineSettings();
        if (isPostgres())
            s.databaseName = QStringLiteral("qv_no_such_database");
        else
            s.hostPath = home.file(QStringLiteral("missing/Nothing.sqlite"));
        return s;
    }

    FreshHome home;
};

} // namespace QuorvaneTest
