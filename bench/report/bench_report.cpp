// Measures the printed catalogue of one large medium: reading its files
// through the catalogue API and painting every page into a PDF file, on the
// offscreen platform, with the time of each step and the peak memory.
//
//     bench_report [files] [pdf-path] [SQLite|PostgreSQL]
//
// The PDF is kept when a path is given (to look at a page of it). Name one
// engine to measure its peak memory alone (the peak is the process's).

#include "BenchCatalogues.h"
#include "catalogue/Main.h"
#include "engine/BatchScope.h"
#include "engine/Database.h"
#include "engine/SchemaUpgrade.h"
#include "reports/ReportFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

using namespace QuorvaneSDK;

namespace {

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Files in 2,000 folders of varied depth, with names of varied length.
void addFiles(Main& main, qint32 medium, int count) {
    BatchScope batch(main.database());
    static const char* words[] = {"holiday", "Report", "draft", "IMG",  "backup",
                                  "music",   "notes",  "final", "scan", "invoice"};
    for (int i = 0; i < count; ++i) {
        FileQuorvane f;
        f.Media.id = medium;
        const int folder = i % 2000;
        f.FolderName = QStringLiteral("/%1/%2/").arg(words[folder % 10]).arg(folder);
        if (folder % 3 == 0)
            f.FolderName += QStringLiteral("sub folder %1/").arg(folder % 7);
        f.Name = QStringLiteral("%1 %2 %3.%4")
                     .arg(words[i % 10], words[(i / 10) % 10])
                     .arg(i)
                     .arg(i % 4 == 0 ? "jpg" : "txt");
        f.Extension = f.Name.section(QLatin1Char('.'), -1);
        f.Size = (static_cast<double>(i) * 7919) * (i % 5 == 0 ? 1000 : 1);
        f.DateCreated = f.DateLastAccessed = f.DateModified = Date::fromParts(2020, 1, 2, 3, 4, 5);
        main.set_Files(f);
    }
    if (!batch.commit())
        std::fprintf(stderr, "commit failed\n");
}

// The baseline of the same run: the three printed columns read with one
// plain query (no records built), and the same lines painted as bare text
// onto a PDF, 60 to a page. The report's times are given as multiples of it.
struct Baseline {
    double read = 0;
    double paint = 0;
};

Baseline measureBaseline(Database& db, qint32 medium, const QString& pdf) {
    Baseline b;
    QElapsedTimer timer;
    timer.start();
    const std::optional<Recordset> rs = db.get_Recordset(
        QStringLiteral("SELECT FileName, FileSize, FolderName FROM Files WHERE IDMedia = %1 AND "
                       "FileName <> '##nullfile##' ORDER BY FolderName, FileName")
            .arg(medium),
        QStringLiteral("bench.baseline"));
    QList<QStringList> lines;
    if (rs) {
        lines.reserve(rs->RecordCount());
        for (const QVariantList& row : rs->rows())
            lines.append({row[0].toString(), row[1].toString(), row[2].toString()});
    }
    b.read = timer.nsecsElapsed() / 1e9;
    timer.restart();
    QPdfWriter writer(pdf);
    writer.setResolution(300);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    const int lineHeight = writer.height() / 62;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 && i % 60 == 0)
            writer.newPage();
        const int y = int(1 + i % 60) * lineHeight;
        painter.drawText(0, y, lines[i][0]);
        painter.drawText(writer.width() / 2, y, lines[i][1]);
        painter.drawText(writer.width() * 3 / 5, y, lines[i][2]);
    }
    painter.end();
    b.paint = timer.nsecsElapsed() / 1e9;
    return b;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("QUORVANE_HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 200000;
    const QString pdf = argc > 2 ? QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath()
                                 : home.filePath(QStringLiteral("report.pdf"));

    const QString only = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    return QuorvaneBench::forEachEngine(home.path(), [&](const char* engine, Database& db) {
        if (!only.isEmpty() && only != QLatin1String(engine))
            return;
        if (!SchemaUpgrade(db).run().ok()) {
            std::fprintf(stderr, "%s: the catalogue could not be made\n", engine);
            return;
        }
        Main main(db);
        const qint32 medium = QuorvaneBench::addBenchMedium(main);
        QElapsedTimer timer;
        timer.start();
        addFiles(main, medium, count);
        std::printf("%s: %d files stored in %.1f s; peak so far %.0f MB\n", engine, count,
                    timer.nsecsElapsed() / 1e9, peakMegabytes());
        std::fflush(stdout);

        timer.restart();
        QuorvaneGui::ReportFiles report(QuorvaneGui::loadMediumFileList(main, medium));
        const double read = timer.nsecsElapsed() / 1e9;
        QString error;
        const bool saved = report.saveAsPdf(pdf, &error);
        const double total = timer.nsecsElapsed() / 1e9;
        std::printf(
            "%s: report of %lld files: read %.1f s, PDF %.1f s, total %.1f s, %s (%.1f MB); "
            "peak memory %.0f MB\n",
            engine, static_cast<long long>(report.rows().Lines.size()), read, total - read, total,
            saved ? "saved" : qPrintable(error), QFileInfo(pdf).size() / 1e6, peakMegabytes());
        std::fflush(stdout);

        const Baseline base = measureBaseline(
            db, medium, QFileInfo(pdf).absolutePath() + QStringLiteral("/base.pdf"));
        std::printf("%s: baseline (plain query, bare text PDF): read %.1f s, PDF %.1f s; "
                    "report/baseline: read x%.1f, PDF x%.1f, total x%.1f\n",
                    engine, base.read, base.paint, read / base.read, (total - read) / base.paint,
                    total / (base.read + base.paint));
        std::fflush(stdout);
    });
}
