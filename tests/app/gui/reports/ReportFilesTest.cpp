// The printed catalogue of a medium, saved as PDF and read back as text
// with pdftotext, on both engines.
#include "SdkTestSupport.h"

#include "catalogue/Formatting.h"
#include "catalogue/Main.h"
#include "engine/SchemaUpgrade.h"
#include "reports/ReportFiles.h"

#include <QApplication>
#include <QDialog>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

using namespace QuorvaneSDK;
using namespace QuorvaneGui;

namespace {

// The text of a PDF file in its printed layout; pages end with a form feed.
QString pdfText(const QString& path) {
    // With -layout, pdftotext keeps the report's columns on the same text line, so a file's name,
    // size and folder can be checked on one line. The output file "-" sends the text to standard
    // output, which is read here as UTF-8.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                     path, QStringLiteral("-")});
    // A run that exceeds 60 seconds or exits nonzero returns a message instead of the text. The
    // tests' contains checks then fail, and the tool's error is shown.
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + pdftotext.readAllStandardError();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The PDF file's title, as pdfinfo reads it.
QString pdfTitle(const QString& path) {
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    // Failure is handled as in pdfText: the message takes the place of the title and cannot equal
    // a label.
    if (!pdfinfo.waitForFinished(60000) || pdfinfo.exitCode() != 0)
        return QStringLiteral("pdfinfo failed: ") + pdfinfo.readAllStandardError();
    // pdfinfo prints one "Key: value" per line. The title is what follows the six characters of
    // "Title:", trimmed of padding. For example, "Title:     Holiday photos" gives "Holiday
    // photos".
    for (const QString& line : QString::fromUtf8(pdfinfo.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QLatin1String("Title:")))
            return line.mid(6).trimmed();
    // Output with no Title line gives an empty string.
    return QString();
}

// The words of a long name, "w01 w02 ... wNN" with a prefix of its own.
QString longName(const QString& prefix, int words) {
    QStringList parts;
    for (int i = 1; i <= words; ++i)
        parts << prefix + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return parts.join(QLatin1Char(' '));
}

class ReportFilesTest : public QuorvaneTest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // If the base setup failed or skipped the test, nothing here may touch db().
        if (HasFatalFailure() || IsSkipped())
            return;
        // The schema is brought up to date before Main is built over the database.
        const SchemaUpgrade::Outcome outcome = SchemaUpgrade(db()).run();
        ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
        m_main = std::make_unique<Main>(db());
        // Every PDF written by these tests goes inside m_dir.
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override {
        // Main, made over db(), is destroyed before the base fixture tears down.
        m_main.reset();
        EngineTest::TearDown();
    }

    qint32 addMedium(const QString& label) {
        Media m;
        m.Label = label;
        // The serial number is derived from the label, for example "SN-Archive". The medium is
        // found again by that serial number, so labels within one test must differ.
        m.SerialNumber = QStringLiteral("SN-") + label;
        m.EAN13 = m_main->get_EAN13(Item::Media);
        m.Type = MediaType::FixedHD;
        EXPECT_TRUE(m_main->set_Media(m));
        return m_main->get_Media(m.SerialNumber, QString(), 0, false).id;
    }
    void addFile(qint32 medium, const QString& folder, const QString& name, double size) {
        FileQuorvane f;
        f.Media.id = medium;
        f.FolderName = folder;
        f.Name = name;
        f.Size = size;
        // The three dates are fixed, so nothing printed depends on the clock.
        f.DateCreated = f.DateLastAccessed = f.DateModified = Date::fromParts(2012, 3, 4, 5, 6, 7);
        m_main->set_Files(f);
        // An ASSERT in a void helper returns only from addFile, not from the test, which goes on
        // after a failed insert.
        ASSERT_GT(m_main->get_LastIDFile(), 0);
    }
    // The report of the medium saved as PDF, as text.
    QString reportText(qint32 medium) {
        // Each call writes to the same report.pdf in the fixture's folder, so a test that calls it
        // twice gets the second report over the first.
        const QString path = m_dir.filePath(QStringLiteral("report.pdf"));
        QString error;
        // EXPECT rather than ASSERT lets pdfText still run after a failed save, and the error text
        // is streamed with the failure.
        EXPECT_TRUE(ReportFiles(loadMediumFileList(*m_main, medium)).saveAsPdf(path, &error))
            << error.toStdString();
        return pdfText(path);
    }

    std::unique_ptr<Main> m_main;
    QTemporaryDir m_dir;
};

TEST_P(ReportFilesTest, ListsEveryFileOnceByFolderThenName) {
    const qint32 medium = addMedium(QStringLiteral("Holiday photos"));
    const qint32 other = addMedium(QStringLiteral("Other disc"));
    // Stored out of order; the folder row of a virtual folder is not printed.
    addFile(medium, QStringLiteral("/music/"), QStringLiteral("zebra.mp3"), 4096);
    addFile(medium, QStringLiteral("/docs/"), QStringLiteral("beta.txt"), 1536);
    addFile(medium, QStringLiteral("/music/"), QStringLiteral("apple.mp3"), 3 * 1024 * 1024);
    addFile(medium, QStringLiteral("/docs/"), QStringLiteral("alpha.txt"), 12);
    // This is a zero-size placeholder row. The "nullfile" check below proves it stays out of the
    // printout.
    addFile(medium, QStringLiteral("/docs/"), QStringLiteral("##nullfile##"), 0);
    // This file sits in the same "/docs/" folder but on the other medium, so only the medium
    // filter keeps it out.
    addFile(other, QStringLiteral("/docs/"), QStringLiteral("stranger.txt"), 99);

    const QString text = reportText(medium);
    // Five rows fit on one page, hence "Pagina 1 / 1".
    for (const char* header : {"File name", "Size", "Folder", "Holiday photos", "Pagina 1 / 1"})
        EXPECT_TRUE(text.contains(QLatin1String(header))) << header << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("nullfile"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("stranger"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("Other disc"))) << text.toStdString();

    // The expected order is by folder first ("/docs/" before "/music/") and then by name. That
    // gives alpha, beta, apple, zebra, which is not alphabetical over all the names.
    const QList<std::pair<QString, double>> expected = {
        {QStringLiteral("alpha.txt"), 12},
        {QStringLiteral("beta.txt"), 1536},
        {QStringLiteral("apple.mp3"), 3 * 1024 * 1024},
        {QStringLiteral("zebra.mp3"), 4096}};
    const QStringList lines = text.split(QLatin1Char('\n'));
    qsizetype previous = -1;
    for (const auto& [name, size] : expected) {
        // Each name appears exactly once, so no row is printed twice.
        EXPECT_EQ(text.count(name), 1) << name.toStdString();
        const qsizetype at =
            lines.indexOf(QRegularExpression(".*" + QRegularExpression::escape(name) + ".*"));
        ASSERT_GE(at, 0) << name.toStdString();
        // Strictly rising line indexes prove the order.
        EXPECT_GT(at, previous) << name.toStdString() << " out of order\n" << text.toStdString();
        previous = at;
        const QString line = lines[at];
        // The size column must hold exactly what FormatSize gives with true, for example for the 3
        // MiB of apple.mp3. It is searched for on that file's own line.
        const QString formatted = Formatting::FormatSize(size, true).Formatted;
        EXPECT_TRUE(line.contains(formatted))
            << line.toStdString() << " lacks " << formatted.toStdString();
        // The folder column is checked on the same line: the .txt files were stored under "/docs/"
        // and the .mp3 files under "/music/".
        EXPECT_TRUE(line.contains(name.endsWith(QLatin1String(".txt")) ? QLatin1String("/docs/")
                                                                       : QLatin1String("/music/")))
            << line.toStdString();
    }
}

TEST_P(ReportFilesTest, EmptyMediumGivesHeaderAndEmptyBody) {
    const qint32 medium = addMedium(QStringLiteral("Blank disc"));
    addFile(medium, QStringLiteral("/empty/"), QStringLiteral("##nullfile##"), 0);
    const QString text = reportText(medium);
    // pdftotext ends each page with a form feed, so one form feed means one page.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 1) << text.toStdString();
    QStringList body;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // The form feed ends the page's last line, so it is stripped before the comparisons.
        const QString t = line.trimmed().remove(QLatin1Char('\f'));
        // Blank lines, the label, the page number and the column-title line are skipped. The title
        // line is recognised by its first and last titles, since -layout varies the spaces between
        // them.
        if (t.isEmpty() || t == QLatin1String("Blank disc") ||
            t.startsWith(QLatin1String("Pagina")) ||
            (t.startsWith(QLatin1String("File name")) && t.endsWith(QLatin1String("Folder"))))
            continue;
        body.append(t);
    }
    // Any line left would be a printed row. The lines are joined with "|" for the failure message.
    EXPECT_TRUE(body.isEmpty()) << body.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("File name"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Blank disc"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Pagina 1 / 1"))) << text.toStdString();
}

TEST_P(ReportFilesTest, LongListRunsOverSeveralNumberedPages) {
    const qint32 medium = addMedium(QStringLiteral("Archive"));
    constexpr int kFiles = 250;
    for (int i = 0; i < kFiles; ++i)
        addFile(medium, QStringLiteral("/data/"),
                QStringLiteral("file%1.bin").arg(i, 4, 10, QLatin1Char('0')), i);
    const QString text = reportText(medium);
    // SkipEmptyParts drops the empty piece after the last form feed, so pages.size() is the page
    // count.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3) << text.toStdString();
    const int count = static_cast<int>(pages.size());
    for (int p = 0; p < count; ++p) {
        const QString& page = pages[p];
        EXPECT_TRUE(page.contains(QLatin1String("File name"))) << "page " << p + 1;
        EXPECT_TRUE(page.contains(QLatin1String("Archive"))) << "page " << p + 1;
        // Every page repeats the label and the column titles, and carries its own number with the
        // total, for example "Pagina 2 / 3".
        EXPECT_TRUE(page.contains(QStringLiteral("Pagina %1 / %2").arg(p + 1).arg(count)))
            << page.toStdString();
    }
    qsizetype previous = -1;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("file%1.bin").arg(i, 4, 10, QLatin1Char('0'));
        // ASSERT stops at the first missing or repeated name. Only the first 3000 characters are
        // printed, to keep the output short.
        ASSERT_EQ(text.count(name), 1) << name.toStdString() << "\n"
                                       << text.left(3000).toStdString();
        // Positions are taken over the whole text, so the rising order must hold across page
        // breaks too.
        const qsizetype at = text.indexOf(name);
        ASSERT_GT(at, previous) << name.toStdString();
        previous = at;
    }
}

// Names and folders wider than their column go on over more lines: every
// word is printed, nothing is cut out of the middle, rows stay whole on
// their page and the pages are numbered as before.
TEST_P(ReportFilesTest, LongNamesAndFoldersWrapAndArePrintedWhole) {
    const qint32 medium = addMedium(QStringLiteral("Long names"));
    constexpr int kFiles = 60;
    for (int i = 0; i < kFiles; ++i) {
        const QString name =
            longName(QStringLiteral("n%1x").arg(i, 2, 10, QLatin1Char('0')), 14) + ".txt";
        addFile(medium,
                QLatin1Char('/') +
                    longName(QStringLiteral("f%1x").arg(i, 2, 10, QLatin1Char('0')), 12) +
                    QLatin1Char('/'),
                name, 100 + i);
    }
    // One name without a blank, longer than its column: broken anywhere.
    const QString solid = QString(150, QLatin1Char('z')) + QStringLiteral(".bin");
    addFile(medium, QStringLiteral("/solid/"), solid, 1);

    const QString text = reportText(medium);
    // U+2026 is the ellipsis character that elided text would carry.
    EXPECT_FALSE(text.contains(QChar(0x2026))) << "an ellipsis: text was cut";
    for (int i = 0; i < kFiles; ++i)
        for (const char* kind : {"n", "f"})
            for (int w = 1; w <= 12; ++w) {
                const QString word = QStringLiteral("%1%2x%3")
                                         .arg(QLatin1String(kind))
                                         .arg(i, 2, 10, QLatin1Char('0'))
                                         .arg(w, 2, 10, QLatin1Char('0'));
                // w stops at 12, the folder's word count, so the loop holds for both kinds.
                // Exactly one match means no word was lost or printed twice across wrapped lines.
                ASSERT_EQ(text.count(word), 1) << word.toStdString();
            }
    // Every "z" of it is printed (the column title "Size" has one of its own).
    EXPECT_EQ(text.count(QLatin1Char('z')) - text.count(QStringLiteral("Size")), 150);
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // Sixty-one wrapped rows must take at least two pages.
    ASSERT_GE(pages.size(), 2);
    for (int p = 0; p < pages.size(); ++p)
        EXPECT_TRUE(
            pages[p].contains(QStringLiteral("Pagina %1 / %2").arg(p + 1).arg(pages.size())))
            << pages[p].toStdString();
    // A row's lines stay on one page: each name's first and last word are on the same page.
    for (int i = 0; i < kFiles; ++i) {
        const QString first = QStringLiteral("n%1x01").arg(i, 2, 10, QLatin1Char('0'));
        const QString last = QStringLiteral("n%1x14.txt").arg(i, 2, 10, QLatin1Char('0'));
        for (const QString& page : pages)
            EXPECT_EQ(page.contains(first), page.contains(last)) << first.toStdString();
    }
}

// Printed to a PDF file from the print dialog: the copies asked for, and the
// medium's label as the document's title.
TEST_P(ReportFilesTest, PrintingToAPdfGivesTheCopiesAndTheLabelAsTitle) {
    const qint32 medium = addMedium(QStringLiteral("Holiday photos"));
    constexpr int kFiles = 250; // more than one page
    for (int i = 0; i < kFiles; ++i)
        addFile(medium, QStringLiteral("/data/"),
                QStringLiteral("file%1.bin").arg(i, 4, 10, QLatin1Char('0')), i);
    // One report is printed twice, once with collated copies and once without.
    const ReportFiles report(loadMediumFileList(*m_main, medium));
    for (const bool collate : {true, false}) {
        const QString path = m_dir.filePath(QStringLiteral("printed%1.pdf").arg(collate));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // Two copies put every page twice into the PDF, so the sequence of page numbers shows how
        // the copies were laid out.
        printer.setCopyCount(2);
        printer.setCollateCopies(collate);
        ASSERT_TRUE(report.print(printer));
        EXPECT_EQ(pdfTitle(path), QStringLiteral("Holiday photos"));
        const QStringList pages = pdfText(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QStringList numbers;
        for (const QString& page : pages) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("Pagina (\\d+) / (\\d+)")).match(page);
            // A page without a number gets "?", so the comparison fails with the page visible.
            numbers << (m.hasMatch() ? m.captured(1) + '/' + m.captured(2) : QStringLiteral("?"));
        }
        // Two copies give an even number of pages, and half of them make one copy.
        ASSERT_EQ(numbers.size() % 2, 0) << numbers.join(' ').toStdString();
        const int count = static_cast<int>(numbers.size() / 2);
        QStringList expected;
        // Collated copies give the whole run twice; for three pages: "1/3 2/3 3/3 1/3 2/3 3/3".
        for (int copy = 0; copy < 2 && collate; ++copy)
            for (int p = 1; p <= count; ++p)
                expected << QStringLiteral("%1/%2").arg(p).arg(count);
        // Uncollated copies give each page twice in a row: "1/3 1/3 2/3 2/3 3/3 3/3".
        for (int p = 1; p <= count && !collate; ++p)
            expected << QStringLiteral("%1/%2").arg(p).arg(count)
                     << QStringLiteral("%1/%2").arg(p).arg(count);
        EXPECT_EQ(numbers, expected) << (collate ? "collated" : "not collated");
    }
}

TEST_P(ReportFilesTest, ASavedPdfHasTheLabelAsTitle) {
    const qint32 medium = addMedium(QStringLiteral("Backup 2024"));
    addFile(medium, QStringLiteral("/a/"), QStringLiteral("one.txt"), 1);
    const QString path = m_dir.filePath(QStringLiteral("saved.pdf"));
    // saveAsPdf is called here without its error argument.
    ASSERT_TRUE(ReportFiles(loadMediumFileList(*m_main, medium)).saveAsPdf(path));
    EXPECT_EQ(pdfTitle(path), QStringLiteral("Backup 2024"));
}

TEST_P(ReportFilesTest, UnwritablePathIsReportedNotClaimed) {
    const qint32 medium = addMedium(QStringLiteral("Disc"));
    addFile(medium, QStringLiteral("/a/"), QStringLiteral("one.txt"), 1);
    QString error;
    // The "missing/folder" part is never created inside m_dir, so the file cannot be opened.
    const QString path = m_dir.filePath(QStringLiteral("missing/folder/report.pdf"));
    EXPECT_FALSE(ReportFiles(loadMediumFileList(*m_main, medium)).saveAsPdf(path, &error));
    // The error names the file it could not write.
    EXPECT_TRUE(error.contains(QLatin1String("report.pdf"))) << error.toStdString();
}

TEST_P(ReportFilesTest, PreviewPaintsTheReportForThePrinter) {
    const qint32 medium = addMedium(QStringLiteral("Preview disc"));
    addFile(medium, QStringLiteral("/a/"), QStringLiteral("shown.txt"), 10);
    ReportFiles report(loadMediumFileList(*m_main, medium));
    bool seen = false;
    // The zero-delay timer fires once an event loop runs, which here is inside showPreview. It
    // records whether the preview's title is "Print " plus the label and rejects the dialog so
    // showPreview returns. If no preview dialog is found, seen stays false.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QPrintPreviewDialog*>(w)) {
                seen = dialog->windowTitle() == QLatin1String("Print Preview disc");
                dialog->reject();
            }
    });
    report.showPreview(nullptr);
    EXPECT_TRUE(seen);
}

} // namespace

QUORVANE_ENGINE_TEST_SUITE(ReportFilesTest);
