/*
 * Builds a synthetic catalogue for the main-window benchmark by writing media and file rows
 * through the catalogue API. makeBigCatalogue lays out three parts: a big medium with two folder
 * levels, a medium holding one large folder, and the remaining files spread evenly over further
 * media. An anonymous Writer lays down one nameless row per folder and generated file rows,
 * committing them in batches of 50,000. Its finish() must run last: it commits the open batch and
 * refreshes the search index.
 */
#include "BigCatalogue.h"

#include "BenchCatalogues.h"

#include "catalogue/Main.h"
#include "engine/BatchScope.h"
#include "engine/SchemaUpgrade.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace QuorvaneSDK;

namespace QuorvaneBench {

namespace {

// Picked by the row counter modulo 8, and the words by modulo 10, so names and extensions cycle
// predictably.
const char* const kExtensions[] = {"jpg", "txt", "mp3", "pdf", "zip", "doc", "png", "avi"};
const char* const kWords[] = {"holiday", "Report", "draft", "IMG",  "backup",
                              "music",   "notes",  "final", "scan", "invoice"};

class Writer {
public:
    explicit Writer(Database& db) : m_db(db), m_main(db) {}

    qint32 addMedium(const QString& label, int index) {
        Media m;
        m.Label = label;
        m.SerialNumber = QStringLiteral("BENCH-%1").arg(index);
        // The medium is looked up again by its serial BENCH-index, so the serial numbers passed in
        // must differ.
        m.EAN13 = m_main.get_EAN13(Item::Media);
        m.Group = QStringLiteral("Group %1").arg(index % 12);
        m.Type = index % 3 == 0 ? MediaType::CDRom : MediaType::FixedHD;
        m.Space_Capacity = 500e9;
        m_main.set_Media(m);
        return m_main.get_Media(m.SerialNumber, QString(), 0, false).id;
    }

    void folder(qint32 medium, const QString& name) {
        row(medium, name, QStringLiteral("##nullfile##"), 0);
    }

    void files(qint32 medium, const QString& folderName, qint64 count) {
        // For n=12 the name is "draft Report 12.zip" with size 12*7919 = 95028.
        for (qint64 i = 0; i < count; ++i) {
            const qint64 n = m_written + i;
            const QString name =
                QStringLiteral("%1 %2 %3.%4")
                    .arg(QLatin1String(kWords[n % 10]), QLatin1String(kWords[(n / 10) % 10]))
                    .arg(n)
                    .arg(QLatin1String(kExtensions[n % 8]));
            row(medium, folderName, name, double((n * 7919) % 50000000));
        }
    }

    bool ok() const { return m_ok; }
    qint64 written() const { return m_written; }

private:
    // Opens a batch lazily. Every 50,000th row, folder rows included, commits it and drops it, so
    // the next row starts a new batch.
    void row(qint32 medium, const QString& folderName, const QString& name, double size) {
        if (!m_batch)
            m_batch = std::make_unique<BatchScope>(m_db);
        FileQuorvane f;
        f.Media.id = medium;
        f.FolderName = folderName;
        f.Name = name;
        f.FullName = QStringLiteral("/mnt/bench") + folderName + name;
        // The folder marker has no dot, so its Extension stays empty.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        f.Extension = dot < 0 ? QString() : name.mid(dot + 1);
        f.Size = size;
        f.Properties = QStringLiteral("A");
        // Dates come from the row count: with 100 rows written, 2016-05-17 04:40.
        f.DateCreated = f.DateLastAccessed = f.DateModified =
            Date::fromParts(2015 + int(m_written % 9), 1 + int(m_written % 12),
                            1 + int(m_written % 28), int(m_written % 24), int(m_written % 60), 0);
        m_main.set_Files(f);
        if (++m_written % 50000 == 0) {
            // commit() comes first in the && so it still runs after an earlier failure, while m_ok
            // keeps that failure.
            m_ok = m_batch->commit() && m_ok;
            m_batch.reset();
            std::fprintf(stderr, "\r  %lld rows", static_cast<long long>(m_written));
        }
    }

public:
    bool finish() {
        if (m_batch) {
            m_ok = m_batch->commit() && m_ok;
            m_batch.reset();
        }
        std::fprintf(stderr, "\r  %lld rows\n", static_cast<long long>(m_written));
        // False if any batch commit or the index refresh failed.
        return m_main.refresh_SearchIndex() && m_ok;
    }

private:
    Database& m_db;
    Main m_main;
    std::unique_ptr<BatchScope> m_batch;
    qint64 m_written = 0;
    bool m_ok = true;
};

} // namespace

bool makeBigCatalogue(Database& db, const CatalogueShape& shape) {
    if (!SchemaUpgrade(db).run().ok())
        return false;
    QElapsedTimer timer;
    timer.start();
    Writer w(db);

    // The big medium: folders of two levels, the root with a few files.
    const qint32 big = w.addMedium(kBigMedium, 1);
    const int tops = 100;
    // Default shape: 10000/100-1 = 99 subfolders per top folder, each holding 20 files.
    const int subs = shape.bigMediumFolders / tops - 1;
    const qint64 perFolder = shape.bigMediumFiles / shape.bigMediumFolders;
    w.folder(big, QStringLiteral("/"));
    w.files(big, QStringLiteral("/"), perFolder);
    // With defaults, 199,980 files are left after the root, which fills 9,999 folders. The last
    // top folder's final subfolder is never written, and a top folder's row is still written when
    // nothing is left.
    qint64 left = shape.bigMediumFiles - perFolder;
    for (int t = 0; t < tops; ++t) {
        const QString top = QStringLiteral("/folder %1/").arg(t, 3, 10, QLatin1Char('0'));
        w.folder(big, top);
        for (int s = 0; s < subs + 1 && left > 0; ++s) {
            const QString folder =
                s == 0 ? top : top + QStringLiteral("sub %1/").arg(s, 3, 10, QLatin1Char('0'));
            if (s > 0)
                w.folder(big, folder);
            const qint64 n = std::min(left, perFolder);
            w.files(big, folder, n);
            left -= n;
        }
    }

    // One folder of many files.
    const qint32 large = w.addMedium(kLargeFolderMedium, 2);
    w.folder(large, QStringLiteral("/"));
    w.folder(large, kLargeFolder);
    w.files(large, kLargeFolder, shape.largeFolderFiles);

    // The rest, spread over the other media.
    const int others = shape.media - 2;
    // With defaults, 98 more media share 700,000 files.
    qint64 rest = shape.files - shape.bigMediumFiles - shape.largeFolderFiles;
    for (int m = 0; m < others; ++m) {
        const qint32 id =
            w.addMedium(QStringLiteral("Disc %1").arg(m + 3, 3, 10, QLatin1Char('0')), m + 3);
        // Dividing what is left by the media still to come pushes the remainder to later media:
        // the first gets 700000/98 = 7142.
        const qint64 mine = rest / (others - m);
        rest -= mine;
        w.folder(id, QStringLiteral("/"));
        for (int f = 0; f < 50; ++f) {
            const QString folder =
                QStringLiteral("/%1 %2/").arg(QLatin1String(kWords[f % 10])).arg(f);
            w.folder(id, folder);
            // 7142 files give 142 per folder, plus one in the first 42 folders.
            w.files(id, folder, mine / 50 + (f < mine % 50 ? 1 : 0));
        }
    }
    const bool ok = w.finish();
    std::fprintf(stderr, "  made in %.1f s\n", timer.elapsed() / 1000.0);
    return ok;
}

qint32 addScratchMedium(Database& db, const QString& label, int index, const QString& folder,
                        qint64 files) {
    Writer w(db);
    const qint32 id = w.addMedium(label, index);
    w.folder(id, QStringLiteral("/"));
    w.folder(id, folder);
    w.files(id, folder, files);
    // An id of 0 signals that a write failed.
    return w.finish() ? id : 0;
}

CatalogueShape shapeOf(qint64 files) {
    CatalogueShape shape;
    shape.files = files;
    // Smaller catalogues keep the proportions. For 100,000 files: 20,000 in the big medium over
    // 1,000 folders, and 10,000 in the large folder. The folder count is floored at 100, which
    // leaves only top folders.
    if (files < 400000) {
        shape.bigMediumFiles = files / 5;
        shape.bigMediumFolders = std::max<int>(100, int(shape.bigMediumFiles / 20));
        shape.largeFolderFiles = files / 10;
    }
    return shape;
}

QString keptSqliteCatalogue(const CatalogueShape& shape) {
    return QuorvaneBench::keptSqliteCatalogue(
        QStringLiteral("mainwindow-%1").arg(shape.files),
        [&](Database& db) { return makeBigCatalogue(db, shape); });
}

} // namespace QuorvaneBench
