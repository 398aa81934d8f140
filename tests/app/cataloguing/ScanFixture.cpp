/*
 * Stands in for the user and for the content stores during a scan, keeping every question, pop-up,
 * problem, progress report and store call in lists that tests compare afterwards. ScanTest::SetUp
 * upgrades the schema of the test database, puts a Main on it and makes a temporary root folder.
 * Each scan() then builds a new ScanEngine from the fixture's public fields and runs AddFiles
 * once. rows, rowsWhere, containedRows and scalar read the Files and FilesContained tables back as
 * pipe-joined strings or as one number. TearDown destroys the engine before the Main it was built
 * on.
 */
#include "ScanFixture.h"

#include "engine/Recordset.h"
#include "engine/SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

using namespace QuorvaneSDK;
using namespace QuorvaneCataloguing;

namespace QuorvaneTest {

// Records the question and returns the preset answer, so a test decides beforehand how the run
// goes on; the answer is false unless the test sets answerYes.
bool RecordingHost::askYesNo(const QString& text) {
    questions.append(text);
    return answerYes;
}

void RecordingHost::showPopUp(const QString& text, int, MessageType) {
    popUps.append(text);
}

// The report is stored before the callback runs, so a test that stops the run from onProgress
// still finds the report that triggered the stop.
void RecordingHost::progress(const ScanProgress& p) {
    progressSeen.append(p);
    if (onProgress)
        onProgress(p);
}

// Counting the calls lets a test check that a run finishes exactly once; only the last caption is
// kept.
void RecordingHost::finished(qint32, const QString& caption) {
    ++finishedCalls;
    finishCaption = caption;
}

// Splits on single spaces and drops empty pieces, so "a  b" gives two words. A TextFile that opens
// replaces TextString; one that cannot be opened leaves TextString in use. The other parameters
// are ignored.
QStringList RecordingStores::get_Words(const QString& TextFile, qint16, qint16,
                                       const QString& TextString, bool, const QString&) {
    QString text = TextString;
    if (!TextFile.isEmpty()) {
        QFile f(TextFile);
        if (f.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(f.readAll());
    }
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The words are joined with commas, so a test compares one string such as "words:file:a,b" through
// kinds().
void RecordingStores::set_Words(const QStringList& Words, qint32 IDFile, Targets Target, qint16) {
    calls.append({QStringLiteral("words"), IDFile, Target, Words.join(QLatin1Char(','))});
}

// A nonzero IDFileContained marks an item inside an archive, which is recorded under that id with
// Targets::FileContained; otherwise IDFile and Targets::File are used. A text preview records the
// bare file name when it comes from a file, else the text itself.
void RecordingStores::handle_Preview(ItemPreview& Item) {
    const PostPreview& p = Item.Post;
    const Targets target = p.IDFileContained != 0 ? Targets::FileContained : Targets::File;
    const qint32 id = p.IDFileContained != 0 ? p.IDFileContained : p.IDFile;
    if (p.Preview == Preview::Text)
        calls.append(
            {QStringLiteral("preview-text"), id, target,
             p.TextFileName.isEmpty() ? p.TextToParse : QFileInfo(p.TextFileName).fileName()});
    else
        calls.append({QStringLiteral("preview-image"), id, target, p.ImageFileName});
}

// By default the thumbnail is the original file. When thumbnailToMake is set, a small file is
// written there and named as the thumbnail; if it cannot be opened, the name is still used.
JPG RecordingStores::get_JPGDetails(const QString& FileName) {
    lastJpgFor = FileName;
    JPG jpg;
    jpg.OriginalFileName = FileName;
    jpg.ThumbinalFileName = FileName;
    if (!thumbnailToMake.isEmpty()) {
        QFile f(thumbnailToMake);
        if (f.open(QIODevice::WriteOnly))
            f.write("thumbnail");
        jpg.ThumbinalFileName = thumbnailToMake;
    }
    return jpg;
}

// Only the full and bare names are filled in; every other tag keeps its default.
MP3Tags RecordingStores::get_MP3Details(const QString& FileName) {
    MP3Tags tags;
    tags.FullName = FileName;
    tags.FileName = QFileInfo(FileName).fileName();
    return tags;
}

void RecordingStores::set_Mp3Tags(MP3Tags& Tags, Targets Target) {
    calls.append({QStringLiteral("tags"), Tags.IDFile, Target, Tags.FileName});
}

// Each call becomes "what:target:detail", with "file" for Targets::File and "contained" for any
// other target, e.g. "preview-text:contained:readme.txt".
QStringList RecordingStores::kinds() const {
    QStringList out;
    for (const Call& c : calls)
        out.append(c.what + QLatin1Char(':') + (c.target == Targets::File ? "file" : "contained") +
                   QLatin1Char(':') + c.detail);
    return out;
}

void ScanTest::SetUp() {
    EngineTest::SetUp();
    // The base SetUp may skip the test or fail fatally, and there is then no database to upgrade.
    if (IsSkipped() || HasFatalFailure())
        return;
    // The upgrade has to come before Main is built, so that the tables the run writes already
    // exist.
    const SchemaUpgrade::Outcome outcome = SchemaUpgrade(db()).run();
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    m_main = std::make_unique<Main>(db());
    root = makeTempFolder(QStringLiteral("qv-scan"));
    settings.ScanSubFolders = true;
}

// The engine was built with a reference to Main, so it is destroyed first, and both go before the
// base class tears down the database.
void ScanTest::TearDown() {
    m_engine.reset();
    m_main.reset();
    EngineTest::TearDown();
}

void ScanTest::scan(const QString& label, bool update, qint32 updateId, ContentStores* stores) {
    if (auto* recording = dynamic_cast<RecordingStores*>(stores))
        recording->m_main = m_main.get();
    // A new engine on each call, so that fields changed between scans (settings, excludes, root,
    // volume) apply; this also destroys the previous engine.
    m_engine = std::make_unique<ScanEngine>(*m_main, m_host);
    m_engine->setSettings(settings);
    // With catalogueStores set, the stores passed in are not installed and the engine keeps its
    // own.
    if (!catalogueStores)
        m_engine->setContentStores(stores);
    m_engine->setCdDriveAccess(cdAccess);
    m_engine->setGlobalExcludes(globalExcludes);
    m_engine->setMediumExcludes(excludes);
    m_engine->setUpdateByChanges(byChanges);
    m_engine->setQuick(quick);
    // An empty function is not installed, so the engine's own place source stays.
    if (volumePlace)
        m_engine->setVolumePlaceSource(volumePlace);
    // The values are copied here, so the lambda holds the values of this call and later changes to
    // the fixture's fields do not reach it.
    const QString mount = mountPoint.isEmpty() ? root : mountPoint, type = volumeType, sn = serial,
                  vl = volumeLabel;
    // Whatever path it is asked about, it reports the same volume: the fixture's type, serial and
    // label, ext4, size 1000000, mounted on mountPoint, or on root when mountPoint is empty.
    m_engine->setVolumeInfoSource([=](const QString&) {
        NX_DiskFileInfo::MediaInfo info;
        info.UnityType = type;
        info.UnitySerialNumber = sn;
        info.UnityLabel = vl;
        info.UnityPartitionType = QStringLiteral("ext4");
        info.UnitySize = 1000000;
        info.DriveLetter = mount;
        return info;
    });
    m_engine->setInfo(label, QStringLiteral("Group"), QStringLiteral("Description"), root, update,
                      updateId);
    m_engine->AddFiles();
}

// The condition is pasted after the IDMedia filter, so it must begin with a connective, as in "and
// FileSize > 0"; an empty condition returns every row.
QStringList ScanTest::rowsWhere(qint32 mediaId, const QString& condition) {
    const QString sql =
        QStringLiteral("select FolderName, FileName, FileExtension, FileSize, FileProperties from "
                       "Files where IDMedia = %1 %2 order by FolderName, FileName")
            .arg(mediaId)
            .arg(condition);
    QStringList out;
    std::optional<Recordset> rs = db().get_Recordset(sql, QStringLiteral("test.rows"));
    // A failed query gives one marker row, not an empty list, so a test that expects no rows still
    // fails.
    if (!rs)
        return {QStringLiteral("<query failed>")};
    for (; !rs->Eof(); rs->MoveNext())
        out.append(QStringList{rs->text(QStringLiteral("FolderName")),
                               rs->text(QStringLiteral("FileName")),
                               rs->text(QStringLiteral("FileExtension")),
                               QString::number(rs->toLongLong(QStringLiteral("FileSize"))),
                               rs->text(QStringLiteral("FileProperties"))}
                       .join(QLatin1Char('|')));
    return out;
}

QStringList ScanTest::rows(qint32 mediaId) {
    return rowsWhere(mediaId, QString());
}

QStringList ScanTest::containedRows(qint32 mediaId) {
    // Contained files reach their medium only through the parent row in Files, hence the join.
    const QString sql =
        QStringLiteral("select c.FilePath, c.FileName, c.FileExtension, c.FileSize, "
                       "c.FileProperties, c.Comment, c.CompressorType from FilesContained c join "
                       "Files f on f.IDFile = c.IDFile where f.IDMedia = %1 order by "
                       "c.IDFileContained")
            .arg(mediaId);
    QStringList out;
    std::optional<Recordset> rs = db().get_Recordset(sql, QStringLiteral("test.contained"));
    if (!rs)
        return {QStringLiteral("<query failed>")};
    for (; !rs->Eof(); rs->MoveNext())
        out.append(QStringList{
            rs->text(QStringLiteral("FilePath")), rs->text(QStringLiteral("FileName")),
            rs->text(QStringLiteral("FileExtension")),
            QString::number(rs->toLongLong(QStringLiteral("FileSize"))),
            rs->text(QStringLiteral("FileProperties")), rs->text(QStringLiteral("Comment")),
            QString::number(rs->toLongLong(QStringLiteral("CompressorType")))}
                       .join(QLatin1Char('|')));
    return out;
}

// Gives the first column of the first row, or -1 when the query fails or returns no rows.
qint64 ScanTest::scalar(const QString& sql) {
    std::optional<Recordset> rs = db().get_Recordset(sql, QStringLiteral("test.scalar"));
    if (!rs || rs->RecordCount() == 0)
        return -1;
    return rs->value(0).toLongLong();
}

void ScanTest::writeFile(const QString& path, const QByteArray& bytes) {
    // Missing parent folders are made first, so a test can write "root/a/b/c.txt" in one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // ASSERT_TRUE only returns from this helper; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

} // namespace QuorvaneTest
