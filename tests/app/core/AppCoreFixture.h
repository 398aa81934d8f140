#pragma once
// A fresh <base> folder (QUORVANE_HOME) and an empty catalogue on each
// engine, with the connection settings that name it.

#include "SdkTestSupport.h"

#include "FreshHome.h"

#include "CatalogueSession.h"
#include "ScanJob.h"
#include "foundation/ConnectionParameters.h"

#include <gtest/gtest.h>

namespace QuorvaneTest {

class AppCoreTest : public EngineTest {
protected:
    // The settings of the test's catalogue (the catalogue has no tables yet).
    QuorvaneSDK::ConnectionParameters engineSettings() {
        if (isPostgres()) {
            const PgServer server = pgServer();
            return QuorvaneSDK::ConnectionParameters::postgresql(
                server.hostWithPort(), engineDatabase().pgDatabase(), server.user, server.password);
        }
        return QuorvaneSDK::ConnectionParameters::sqlite(engineDatabase().sqlitePath());
    }
    // Settings that cannot connect on the test's engine.
    QuorvaneSDK::ConnectionParameters brokenSettings() {
        QuorvaneSDK::ConnectionParameters s = engineSettings();
        if (isPostgres())
            s.databaseName = QStringLiteral("qv_no_such_database");
        else
            s.hostPath = home.file(QStringLiteral("missing/Nothing.sqlite"));
        return s;
    }

    // Catalogues a folder tree (sub-folders, no MP3 tags) as a new medium.
    static qint32 scanTree(QuorvaneApp::CatalogueSession& session, const QString& root,
                           const QString& label) {
        QuorvaneApp::ScanRequest r;
        r.path = root;
        r.label = label;
        r.readMp3Tags = false;
        r.settings.ScanSubFolders = true;
        const QuorvaneApp::ScanOutcome o = QuorvaneApp::ScanJob(r).run(session);
        EXPECT_EQ(o.result, QuorvaneApp::ScanOutcome::Result::Done);
        return o.media.id;
    }

    FreshHome home;
};

} // namespace QuorvaneTest
