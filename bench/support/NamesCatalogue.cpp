/*
 * Fills a catalogue with count synthetic files on one medium, committing in batches, then
 * refreshes the search index. keptNamesSqlite and keptNamesPg pass this maker to the
 * kept-catalogue helpers, so each count is built only once.
 */
#include "NamesCatalogue.h"

#include "SyntheticNames.h"

#include "engine/BatchScope.h"
#include "engine/SchemaUpgrade.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace QuorvaneSDK;

namespace QuorvaneBench {

bool makeNamesCatalogue(Database& db, qint64 count) {
    if (!SchemaUpgrade(db).run().ok())
        return false;
    Main main(db);
    const qint32 medium = addBenchMedium(main);
    SyntheticNames gen;
    bool ok = true;
    // Committed in steps: one transaction of millions of rows would only
    // grow the journal.
    const qint64 step = 200000;
    // The loop stops after the first failed commit. For a count of 500000, the batches are
    // 0–199999, 200000–399999 and 400000–499999.
    for (qint64 from = 0; from < count && ok; from += step) {
        BatchScope batch(db);
        for (qint64 i = from; i < std::min(count, from + step); ++i) {
            FileQuorvane f;
            f.Media.id = medium;
            f.FolderName = gen.folder();
            f.Name = gen.name();
            // The extension is the text after the last dot: "kalo-mine_42.jpg" gives "jpg".
            f.Extension = f.Name.mid(f.Name.lastIndexOf(QLatin1Char('.')) + 1);
            f.Size = double(1000 + i);
            f.DateCreated = f.DateLastAccessed = f.DateModified =
                Date::fromParts(2020, 1, 2, 3, 4, 5);
            f.Properties = QStringLiteral("A");
            f.Description = QStringLiteral("Document");
            main.set_Files(f);
        }
        ok = batch.commit();
        std::fprintf(stderr, "\r  %lld rows", static_cast<long long>(std::min(count, from + step)));
    }
    QElapsedTimer refresh;
    refresh.start();
    // The index is refreshed even after a failed batch, and the result is combined with that
    // failure.
    ok = main.refresh_SearchIndex() && ok;
    std::fprintf(stderr, "\n  index refresh %.1f s\n", refresh.elapsed() / 1000.0);
    return ok;
}

QString keptNamesSqlite(qint64 count) {
    return keptSqliteCatalogue(QStringLiteral("names-%1").arg(count),
                               [&](Database& db) { return makeNamesCatalogue(db, count); });
}

QString keptNamesPg(const PgServer& server, qint64 count) {
    // An underscore is used here rather than the hyphen of the SQLite name, because a hyphen is
    // not allowed in an unquoted server identifier.
    return keptPgCatalogue(server, QStringLiteral("names_%1").arg(count),
                           [&](Database& db) { return makeNamesCatalogue(db, count); });
}

} // namespace QuorvaneBench
