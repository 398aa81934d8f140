#include "ConnectionSetup.h"

#include "CatalogueSession.h"
#include "SdkErrorWatch.h"

#include "foundation/Database.h"

#include <QFileInfo>

namespace QuorvaneApp {

using namespace QuorvaneSDK;

namespace {

Failure unknownEngine() {
    Failure f;
    f.stage = Stage::Settings;
    f.reason = QStringLiteral("no known database engine was chosen");
    return f;
}

} // namespace

Failure checkConnection(const ConnectionSettings& settings) {
    if (!settings.knownEngine())
        return unknownEngine();
    SdkErrorWatch watch;
    Database db;
    settings.applyTo(db);
    Failure f;
    if (!db.test_Connection()) {
        f.stage = Stage::Connect;
        f.catalogue = describeCatalogue(db);
        f.reason = watch.reason();
    }
    return f;
}

Failure useConnection(const ConnectionSettings& settings, UseOptions options) {
    if (!settings.knownEngine())
        return unknownEngine();
    {
        Database db;
        settings.applyTo(db);
        if (settings.engine == SqlSyntax::Access2000 && options.createMissingFile &&
            !QFileInfo::exists(db.get_DBHostPath())) {
            SdkErrorWatch watch;
            if (!Database::createCatalogueFile(db.get_DBHostPath())) {
                Failure f;
                f.stage = Stage::Create;
                f.catalogue = describeCatalogue(db);
                f.reason = watch.reason();
                return f;
            }
        }
        const Failure f = connectAndUpgrade(db, true);
        if (f.failed())
            return f;
    }
    settings.store();
    return Failure{};
}

} // namespace QuorvaneApp
