// The formats read through libarchive: each one picked by its content,
// listed as bsdtar lists it (paths, sizes, dates), its entries extracted into
// a folder and nowhere else; encrypted entries listed and never extracted,
// damaged archives listed up to the damage, bombs stopped at the limits.

#include "archives/LibArchiveReader.h"
#include "ArchiveFixtures.h"
#include "RarTestWriter.h"
#include "TestEnvironment.h"
#include "foundation/CompressorTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

// bsdtar's date column: the time for dates within half a year, else the year.
QString bsdtarDate(const Date& date) {
    // C locale keeps month names the same on every system. Taking the absolute age treats future
    // dates like past ones. Half a year is 15,768,000 seconds.
    const QDateTime when = date.toDateTime();
    const qint64 age = qAbs(when.secsTo(QDateTime::currentDateTime()));
    const QString form = age < 365 * 86400 / 2 ? "MMM d HH:mm" : "MMM d yyyy";
    return QLocale::c().toString(when, form);
}

// listed, when given, receives what list returned.
QList<ArchiveEntry> entriesOf(ArchiveReader& reader, bool* listed = nullptr) {
    QList<ArchiveEntry> entries;
    const bool ok = reader.list([&](const ArchiveEntry& e) {
        entries << e;
        return true;
    });
    if (listed)
        *listed = ok;
    return entries;
}

// Folders are left out. Each file becomes path|size|date, sorted so that listing order does not
// matter against the bsdtar witness.
QStringList fileLines(const QList<ArchiveEntry>& entries) {
    QStringList lines;
    for (const ArchiveEntry& e : entries)
        if (!e.IsFolder)
            lines << e.Path + "|" + QString::number(qint64(e.Size)) + "|" +
                         bsdtarDate(e.DateModified);
    lines.sort();
    return lines;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LibArchiveFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test in this fixture needs bsdtar, both to build archives and to list them as a
        // witness.
        QUORVANE_REQUIRE_TOOL("bsdtar");
        m_dir = makeTempFolder("qv-libarchive");
        m_tree = m_dir + "/tree";
        m_dest = m_dir + "/box/out";
        ASSERT_TRUE(QDir().mkpath(m_dest));
        ASSERT_TRUE(writeSampleTree(m_tree));
    }
    QString archive(const ArchiveKind& kind, const QString& name = "sample") {
        const QString path = m_dir + "/" + name + "." + kind.extension;
        // makeArchive returns an error text, empty on success.
        const QString error = makeArchive(kind, m_tree, path);
        EXPECT_EQ(error, "");
        return path;
    }
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir + "/" + name;
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    QStringList written() const {
        // Only files directly in m_dest are counted, which matches extraction by base name.
        QStringList names = QDir(m_dest).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }

    QString m_dir, m_tree, m_dest;
};

class EachFormat : public LibArchiveFiles, public ::testing::WithParamInterface<ArchiveKind> {};

struct Expected {
    ArchiveFormat format;
    CompressorType type;
};

Expected expectedOf(const QString& extension) {
    static const QMap<QString, Expected> table{
        {"7z", {ArchiveFormat::SevenZip, CompressorTypes::SevenZip}},
        {"tar", {ArchiveFormat::Tar, CompressorTypes::Tar}},
        {"tar.gz", {ArchiveFormat::TarGz, CompressorTypes::TarGz}},
        {"tar.bz2", {ArchiveFormat::TarBz2, CompressorTypes::TarBz2}},
        {"tar.xz", {ArchiveFormat::TarXz, CompressorTypes::TarXz}},
        {"tar.zst", {ArchiveFormat::TarZst, CompressorTypes::TarZst}},
        {"iso", {ArchiveFormat::Iso9660, CompressorTypes::Iso9660}},
        {"cab", {ArchiveFormat::Cab, CompressorTypes::Cab}}};
    // An extension missing from the table gives a default-constructed Expected.
    return table.value(extension);
}

TEST_P(EachFormat, ListsWhatBsdtarListsAndExtractsIntoTheFolder) {
    const QString path = archive(GetParam());
    const std::unique_ptr<ArchiveReader> reader = ArchiveReader::open(path);
    ASSERT_TRUE(reader);
    const Expected expected = expectedOf(GetParam().extension);
    EXPECT_EQ(reader->format(), expected.format);
    EXPECT_EQ(reader->compressionType(), expected.type);

    bool listed = false;
    const QList<ArchiveEntry> entries = entriesOf(*reader, &listed);
    EXPECT_TRUE(listed) << reader->lastError().toStdString();
    EXPECT_EQ(reader->lastError(), "");
    QString error;
    const QStringList witness = bsdtarFiles(path, &error);
    // The sample tree holds four files.
    ASSERT_EQ(witness.size(), 4) << error.toStdString();
    EXPECT_EQ(fileLines(entries), witness);
    for (const ArchiveEntry& e : entries) {
        EXPECT_FALSE(e.IsEncrypted) << e.Path.toStdString();
        // Folders report attributes 16 and files 32, whatever the format.
        EXPECT_EQ(e.Attributes, e.IsFolder ? 16 : 32) << e.Path.toStdString();
        EXPECT_EQ(e.DateCreated.isNull(), false);
    }

    // Every file comes out under its name alone, with its bytes.
    for (const SampleFile& sample : sampleFiles()) {
        ArchiveEntry wanted;
        for (const ArchiveEntry& e : entries)
            if (e.Path == sample.path)
                wanted = e;
        // Fails if no entry had the sample's path, since wanted then keeps an empty path.
        ASSERT_EQ(wanted.Path, sample.path);
        const QString out = reader->extract(wanted, m_dest);
        ASSERT_EQ(out, m_dest + "/" + QFileInfo(sample.path).fileName())
            << reader->lastError().toStdString();
        EXPECT_EQ(readAll(out), sample.data);
    }
    // Files from docs and docs/deep come out flattened to their base names.
    EXPECT_EQ(written(), (QStringList{"empty.txt", "notes.txt", "readme.txt", "root.txt"}));
}

TEST_P(EachFormat, AnEntryIsExtractedFromWhereTheListingStands) {
    const std::unique_ptr<ArchiveReader> reader = ArchiveReader::open(archive(GetParam()));
    ASSERT_TRUE(reader);
    QStringList texts;
    EXPECT_TRUE(reader->list([&](const ArchiveEntry& e) {
        if (!e.IsFolder)
            texts << QString::fromUtf8(readAll(reader->extract(e, m_dest)));
        return true;
    }));
    texts.sort();
    // Sorted, so the empty file's text sorts first.
    EXPECT_EQ(texts, (QStringList{"", "deep notes here", "read me please", QString(200, 'x')}));
    EXPECT_EQ(reader->lastError(), "");
}

INSTANTIATE_TEST_SUITE_P(Formats, EachFormat, ::testing::ValuesIn(archiveKinds()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibArchiveFiles, TheContentChoosesTheFormatWhateverTheName) {
    const QList<ArchiveKind> kinds = archiveKinds();
    // The third kind is expected to be tar.gz. After renaming it to .zip, only its content can
    // decide the format.
    const QString tgz = archive(kinds[2]);
    ASSERT_TRUE(QFile::rename(tgz, m_dir + "/looks-like.zip"));
    const std::unique_ptr<ArchiveReader> reader = ArchiveReader::open(m_dir + "/looks-like.zip");
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->format(), ArchiveFormat::TarGz);

    // A compressed file holding no tar archive is no archive.
    const QString text = file("notes.txt", QByteArray("plain words\n").repeated(100));
    for (const char* tool : {"gzip", "bzip2", "xz", "zstd"}) {
        QUORVANE_REQUIRE_TOOL(tool);
        // -k keeps the original and -f overwrites, so each tool compresses the same plain text.
        ASSERT_EQ(runTool(tool, {"-k", "-f", text}), 0) << tool;
    }
    for (const char* suffix : {".gz", ".bz2", ".xz", ".zst"})
        EXPECT_FALSE(ArchiveReader::open(text + suffix)) << suffix;
    // Names say nothing: random bytes named like archives are none.
    for (const char* name : {"junk.7z", "junk.tar", "junk.cab", "junk.iso"})
        EXPECT_FALSE(ArchiveReader::open(file(name, QByteArray(40000, '\x5a')))) << name;
}

TEST(ArchiveNames, AreOnlyAHint) {
    // Matching ignores case, as a.RAR and b.ISO show.
    for (const char* name :
         {"a.zip", "a.RAR", "a.7z", "a.tar", "a.tgz", "a.tar.gz", "a.tbz2", "a.tar.bz2", "a.txz",
          "a.tar.xz", "a.tzst", "a.tar.zst", "a.cab", "b.ISO"})
        EXPECT_TRUE(ArchiveReader::mayBeArchiveName(name)) << name;
    // "tar" has no extension, "a.iso.txt" is judged by its last suffix, and the empty name is
    // rejected.
    for (const char* name : {"a.txt", "tar", "a.gzip", "a.iso.txt", ""})
        EXPECT_FALSE(ArchiveReader::mayBeArchiveName(name)) << name;
}

TEST(ArchiveSignatures, TellTheFormats) {
    // "CD001" at offset 0x8001, with the buffer ending right after it.
    QByteArray iso(0x8001 + 5, '\0');
    iso.replace(0x8001, 5, "CD001");
    const QByteArray ustar = makeTar({{"a.txt", "a"}});
    // No magic, and the checksum made again over the block without it.
    QByteArray oldTar = ustar.left(512);
    // Clears the 8 bytes at offset 257, the ustar magic and version, leaving an old-style header.
    oldTar.replace(257, 8, QByteArray(8, '\0'));
    // Per the tar checksum rule, the checksum field counts as spaces while summing.
    oldTar.replace(148, 8, "        ");
    int sum = 0;
    for (const char c : std::as_const(oldTar))
        sum += quint8(c);
    // Six octal digits and a NUL go in the first seven bytes of the field; the eighth stays a
    // space.
    oldTar.replace(148, 7, QByteArray::number(sum, 8).rightJustified(6, '0') + '\0');
    struct Case {
        const char* name;
        QByteArray head;
        ArchiveFormat format;
    };
    // The bzip2 case needs a level digit after its signature: "BZhx" is rejected. An ISO cut
    // before its full signature is rejected too.
    const QList<Case> cases{
        {"7z", QByteArray("7z\xbc\xaf\x27\x1c\0\4", 8), ArchiveFormat::SevenZip},
        {"cab", QByteArray("MSCF\0\0\0\0", 8), ArchiveFormat::Cab},
        {"gzip", "\x1f\x8b\x08", ArchiveFormat::TarGz},
        {"bzip2", "BZh9", ArchiveFormat::TarBz2},
        {"bzip2 without level", "BZhx", ArchiveFormat::None},
        {"xz",
         QByteArray("\xfd"
                    "7zXZ\0",
                    6),
         ArchiveFormat::TarXz},
        {"zstd", "\x28\xb5\x2f\xfd", ArchiveFormat::TarZst},
        {"ustar", ustar, ArchiveFormat::Tar},
        {"old tar", oldTar, ArchiveFormat::Tar},
        {"iso", iso, ArchiveFormat::Iso9660},
        {"iso cut short", iso.left(0x8003), ArchiveFormat::None},
        {"text", QByteArray(600, 'a'), ArchiveFormat::None},
        {"zeros", QByteArray(600, '\0'), ArchiveFormat::None}};
    for (const Case& c : cases)
        EXPECT_EQ(ArchiveReader::formatOf(c.head), c.format) << c.name;
    // Changing one byte breaks the checksum, and without the magic nothing else marks the block as
    // tar.
    oldTar[0] = 'b'; // the checksum no longer matches
    EXPECT_EQ(ArchiveReader::formatOf(oldTar), ArchiveFormat::None);
}

} // namespace
