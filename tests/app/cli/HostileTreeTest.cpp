// Hostile trees catalogued end to end by quorvane-cli on both engines:
// entries that are not files, every byte a name may hold, the longest names,
// deep and long paths, a crowded folder, names that look like SQL, and
// folders and files the user may not read. Each run must finish, leave a
// sound catalogue with the rows of everything that could be read, and write
// nothing outside its work folder.

#include "HostileTree.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace QuorvaneTest;

namespace {

class HostileTree : public HostileRun {};

// A Unix socket bound at `name` inside `folder`.
bool makeSocket(const TreeFolder& folder, const QByteArray& name) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    // Bound through /proc so that the path stays short whatever the folder.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(folder.fd()) + '/' + name;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return bound;
}

TEST_P(HostileTree, LinksPipesAndSocketsAreRecordedButNeverFollowedOrOpened) {
    TreeFolder root(m_root);
    ASSERT_TRUE(root.file("plain.txt", "plain words"));
    TreeFolder odd = root.sub("odd");
    struct Special {
        QByteArray name;
        QByteArray linkTo; // empty: not a link
    };
    const QList<Special> links{
        {"self", "."},
        {"parent", ".."},
        {"ping", "pong"},
        {"pong", "ping"},
        {"dangling.txt", "/no/such/file.txt"},
        {"canary", QFile::encodeName(m_canary)}, // would catalogue outside the tree
        {"passwd.txt", "/etc/passwd"},
    };
    for (const Special& s : links)
        ASSERT_EQ(::symlinkat(s.linkTo.constData(), odd.fd(), s.name.constData()), 0);
    // Pipes without a writer: opening one for reading would wait forever.
    for (const QByteArray& pipe : {QByteArray("pipe"), QByteArray("pipe.txt"),
                                   QByteArray("pipe.jpg"), QByteArray("pipe.zip")})
        ASSERT_EQ(::mkfifoat(odd.fd(), pipe.constData(), 0644), 0);
    ASSERT_TRUE(makeSocket(odd, "socket.txt"));

    const Run run = scan();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_EQ(run.result.err, "");
    EXPECT_EQ(run.summary.value("Files").toInt(), 1 + links.size() + 5);
    EXPECT_EQ(run.summary.value("Folders").toInt(), 2); // no link was entered
    const QMap<QString, QJsonObject> files = byName(run.media);
    EXPECT_EQ(files.size(), 1 + links.size() + 5);
    for (const Special& s : links) {
        SCOPED_TRACE(s.name.toStdString());
        ASSERT_TRUE(files.contains(QString::fromUtf8(s.name)));
        const QJsonObject f = files.value(QString::fromUtf8(s.name));
        EXPECT_EQ(f.value("Size").toInt(), s.linkTo.size()); // the link's own length
        EXPECT_EQ(f.value("Properties").toString(), "N");
    }
    for (const char* special : {"pipe", "pipe.txt", "pipe.jpg", "pipe.zip", "socket.txt"}) {
        SCOPED_TRACE(special);
        ASSERT_TRUE(files.contains(QString::fromLatin1(special)));
        EXPECT_EQ(files.value(QString::fromLatin1(special)).value("Size").toInt(), 0);
        EXPECT_EQ(files.value(QString::fromLatin1(special)).value("Properties").toString(), "N");
    }
    // Only the plain file was read.
    EXPECT_EQ(filesWithWords(run.media), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM FilesContained"), 0);
    expectNothingWrittenOutside();
}

TEST_P(HostileTree, DeviceNodesAreRecordedButNeverOpened) {
    TreeFolder root(m_root);
    struct Node {
        const char* name;
        mode_t kind;
        dev_t device;
    };
    // Reading a tape or a terminal could rewind it or wait; none is opened.
    const Node nodes[] = {{"null.txt", S_IFCHR, makedev(1, 3)},
                          {"zero.jpg", S_IFCHR, makedev(1, 5)},
                          {"tty.mp3", S_IFCHR, makedev(5, 0)},
                          {"loop.zip", S_IFBLK, makedev(7, 0)}};
    for (const Node& n : nodes)
        if (::mknodat(root.fd(), n.name, n.kind | 0666, n.device) != 0)
            GTEST_SKIP() << "device nodes cannot be made here (mknod: " << std::strerror(errno)
                         << "); run as root to test them";
    const Run run = scan();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_EQ(run.result.err, "");
    const QMap<QString, QJsonObject> files = byName(run.media);
    ASSERT_EQ(files.size(), 4);
    for (const Node& n : nodes) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(files.value(QString::fromLatin1(n.name)).value("Size").toInt(), 0);
        EXPECT_EQ(files.value(QString::fromLatin1(n.name)).value("Properties").toString(), "N");
    }
    EXPECT_EQ(filesWithWords(run.media), 0);
    expectNothingWrittenOutside();
}

// The name a file "n<byte>-<word>.txt" is catalogued under: names are read
// as UTF-8 (a byte that is not valid there becomes U+FFFD) and codes 1, 9,
// 10 and 13 are removed.
QString catalogued(int byte, const QByteArray& word) {
    QString middle;
    if (byte >= 0x80)
        middle = QChar(QChar::ReplacementCharacter);
    else if (byte != 1 && byte != 9 && byte != 10 && byte != 13)
        middle = QChar(byte);
    return QStringLiteral("n") + middle + QLatin1Char('-') + QString::fromLatin1(word) +
           QStringLiteral(".txt");
}

TEST_P(HostileTree, EveryByteANameMayHoldIsRecordedAndTheFileRead) {
    TreeFolder root(m_root);
    QStringList expected;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '/')
            continue;
        const QByteArray word = letterWord(byte);
        const QByteArray name = QByteArray("n") + char(byte) + '-' + word + ".txt";
        ASSERT_TRUE(root.file(name, word + " shared\n")) << byte;
        expected << catalogued(byte, word);
    }
    expected.sort();
    const Run run = scan();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_EQ(run.result.err, "");
    EXPECT_EQ(run.summary.value("Files").toInt(), 254);
    QStringList names = byName(run.media).keys();
    names.sort();
    EXPECT_EQ(names, expected);
    // Every file was read, also those whose name is not valid text.
    EXPECT_EQ(filesWithWords(run.media), 254);
    const CliResult found =
        cli({"search", "--words", QString::fromLatin1(letterWord(0xFF)), "--json"});
    ASSERT_EQ(found.json().array().size(), 1) << found.out.toStdString();
    EXPECT_EQ(found.json().array().at(0).toObject().value("Name").toString(),
              catalogued(0xFF, letterWord(0xFF)));
    expectNothingWrittenOutside();
}

TEST_P(HostileTree, NamesOfTheLongestLengthAreStoredWhole) {
    // 255 bytes each, in characters of one to four bytes.
    const QStringList longNames{QString(251, QLatin1Char('a')) + ".txt",
                                QString(125, QChar(0xE9)) + "x.txt",
                                QString(83, QChar(0x65E5)) + "ab.txt",
                                QString::fromUtf8("\xF0\x9F\x98\x80").repeated(62) + "abc.txt"};
    TreeFolder root(m_root);
    for (const QString& name : longNames) {
        ASSERT_EQ(name.toUtf8().size(), 255);
        ASSERT_TRUE(root.file(name.toUtf8(), "longname words"));
    }
    const QByteArray folder(255, 'f');
    ASSERT_TRUE(root.sub(folder).file("inside.txt", "inside words"));

    const Run run = scan();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_EQ(run.result.err, "");
    const QMap<QString, QJsonObject> files = byName(run.media);
    for (const QString& name : longNames)
        EXPECT_TRUE(files.contains(name)) << name.toStdString();
    ASSERT_TRUE(files.contains("inside.txt"));
    EXPECT_EQ(files.value("inside.txt").value("FolderName").toString(),
              m_root + '/' + QString::fromLatin1(folder) + '/');
    EXPECT_EQ(filesWithWords(run.media), 5);
    expectNothingWrittenOutside();
}

TEST_P(HostileTree, DeepFoldersAndFourThousandBytePathsAreWalked) {
    TreeFolder root(m_root);
    {
        TreeFolder deep = root.sub("deep");
        for (int level = 1; level < 500; ++level)
            deep = deep.sub("d");
        ASSERT_TRUE(deep.file("bottom.txt", "bottom words"));
    }
    // Folders of 200 bytes, then a file whose whole path is 4,000 bytes.
    QByteArray path = QFile::encodeName(m_root) + "/long";
    TreeFolder chain = root.sub("long");
    int chainFolders = 1;
    while (path.size() + 201 + 1 + 10 < 4000) {
        chain = chain.sub(QByteArray(200, 'q'));
        path += '/' + QByteArray(200, 'q');
        ++chainFolders;
    }
    const QByteArray farName = QByteArray(4000 - path.size() - 1 - 4, 'f') + ".txt";
    ASSERT_TRUE(chain.file(farName, "faraway words"));
    ASSERT_EQ((path + '/' + farName).size(), 4000);
    // Folders past PATH_MAX (4,096 bytes) are reached through their parents.
    const QByteArray beyond(200, 'r');
    ASSERT_TRUE(chain.sub(beyond).sub(beyond).file("beyond.txt", "beyond words"));

    const Run run = scan();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_EQ(run.result.err, "");
    EXPECT_EQ(run.summary.value("Folders").toInt(), 1 + 500 + chainFolders + 2);
    const QMap<QString, QJsonObject> files = byName(run.media);
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files.value("bottom.txt").value("FolderName").toString(),
              m_root + "/deep/" + QString("d/").repeated(499));
    EXPECT_EQ(files.value(QString::fromLatin1(farName)).value("FolderName").toString(),
              QString::fromLatin1(path) + '/');
    EXPECT_EQ(files.value("beyond.txt").value("FolderName").toString(),
              QString::fromLatin1(path + '/' + beyond + '/' + beyond + '/'));
    // Those within PATH_MAX were read.
    EXPECT_GE(filesWithWords(run.media), 2);
    expectNothingWrittenOutside();
}

// The walk of a crowded folder is the same whatever the engine, and writing
// 100,000 rows to the PostgreSQL test server takes half a minute on CI's two
// cores: this one runs on SQLite.
class CrowdedFolder : public HostileRun {};

TEST_P(CrowdedFolder, AHundredThousandFilesInOneFolderAreAllCatalogued) {
    constexpr int kFiles = 100000;
    {
        TreeFolder crowd = TreeFolder(m_root).sub("crowd");
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray name = "f" + QByteArray::number(i);
            const int fd =
                ::openat(crowd.fd(), name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0) << name.constData();
            ::close(fd);
        }
    }
    // Empty files without extension: content analysis has nothing to do.
    const Run run = scan({"--no-archives", "--no-words", "--no-text-previews"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_EQ(run.summary.value("Files").toInt(), kFiles);
    EXPECT_EQ(run.summary.value("Folders").toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Files WHERE IDMedia = %1 AND "
                                    "FileName <> '##nullfile##'")
                         .arg(run.media)),
              kFiles);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(DISTINCT FileName) FROM Files WHERE IDMedia = "
                              "%1 AND FolderName = '%2/crowd/' AND FileName <> '##nullfile##'")
                   .arg(run.media)
                   .arg(m_root)),
        kFiles);
    expectNothingWrittenOutside();
}

// Names that look like SQL, LIKE patterns, quotes and control characters:
// stored as they are, found as literal text, and nothing in them runs.
TEST_P(HostileTree, NamesAndLabelsThatLookLikeSqlAreStoredAndFoundLiterally) {
    struct Case {
        QString name;
        QString search; // one argument of "search": text the name must contain
    };
    const QList<Case> cases{
        {"'; DROP TABLE Files; --.txt", "DROP"},
        {"x'); DELETE FROM Media; --.txt", "DELETE"},
        {"100%.txt", "%"},
        {"a_b.txt", "_"},
        {"back\\slash.txt", "\\"},
        {"say \"hi\".txt", "\""},
        {QStringLiteral("ctl") + QChar(2) + QChar(0x1B) + QChar(0x7F) + ".txt",
         QString(QChar(0x1B))},
        {"$1 ? :name.txt", "?"},
    };
    TreeFolder root(m_root);
    for (const Case& c : cases)
        ASSERT_TRUE(root.file(c.name.toUtf8(), "hostile words"));
    const QString label = QStringLiteral("'; DROP TABLE Media; -- %_\\\"");
    const QString group = QStringLiteral("g%_") + QChar(3);
    const Run run = scan({"--label", label, "--group", group, "--description", "d'\"\\%"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_EQ(run.result.err, "");

    const QJsonObject media =
        cli({"media", "show", QString::number(run.media), "--json"}).json().object();
    EXPECT_EQ(media.value("Label").toString(), label);
    EXPECT_EQ(media.value("Group").toString(), group);
    EXPECT_EQ(media.value("Description").toString(), "d'\"\\%");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const CliResult r = cli({"search", c.search, "--json"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonArray found = r.json().array();
        ASSERT_EQ(found.size(), 1) << r.out.toStdString();
        EXPECT_EQ(found.at(0).toObject().value("Name").toString(), c.name);
    }
    const CliResult onMedium = cli({"search", "--media", label, "--max", "0", "--json"});
    EXPECT_EQ(onMedium.json().array().size(), cases.size()) << onMedium.err.toStdString();
    EXPECT_EQ(filesWithWords(run.media), cases.size());
    EXPECT_EQ(scalar("SELECT count(*) FROM Media"), 1);
    expectNothingWrittenOutside();
}

// Root reads everything, so the program runs as nobody here.
class UnreadableTree : public HostileRun {
protected:
    void SetUp() override {
        HostileRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (::geteuid() != 0) {
            m_launcher.clear(); // already unprivileged
        } else if (QStandardPaths::findExecutable("setpriv").isEmpty()) {
            GTEST_SKIP() << "setpriv is needed to drop root";
        }
    }

    // The home (catalogue, settings, work folder) becomes nobody's.
    void handHomeToNobody() {
        if (::geteuid() == 0) {
            ASSERT_EQ(QProcess::execute("chown", {"-R", "nobody:nogroup", m_home}), 0);
        }
    }

    QStringList m_launcher{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
};

TEST_P(UnreadableTree, FoldersAndFilesThatCannotBeReadAreRecordedAsFarAsTheyCanBe) {
    TreeFolder root(m_root);
    ASSERT_TRUE(root.file("open.txt", "open words"));
    ASSERT_TRUE(root.file("closed.txt", "closed words"));
    ASSERT_EQ(::fchmodat(root.fd(), "closed.txt", 0200, 0), 0); // writable, not readable
    {
        TreeFolder locked = root.sub("locked"); // neither listed nor entered
        ASSERT_TRUE(locked.file("secret.txt", "secret words"));
        TreeFolder blind = root.sub("blind"); // listed, but its entries cannot be looked at
        ASSERT_TRUE(blind.file("seen.txt", "seen words"));
    }
    ASSERT_EQ(::fchmodat(root.fd(), "locked", 0, 0), 0);
    ASSERT_EQ(::fchmodat(root.fd(), "blind", 0444, 0), 0);
    handHomeToNobody();

    const Run run = scan({}, {}, m_launcher);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_EQ(run.result.errLines(), QStringList{"quorvane-cli: The folder " + m_root +
                                                 "/locked cannot be read: Permission denied"});
    EXPECT_EQ(run.summary.value("Problems").toInt(), 1);
    EXPECT_EQ(run.summary.value("Folders").toInt(), 3);
    const QMap<QString, QJsonObject> files = byName(run.media);
    EXPECT_EQ(files.keys(), (QStringList{"closed.txt", "open.txt", "seen.txt"}));
    EXPECT_EQ(files.value("closed.txt").value("Size").toInt(), 12);
    // Only its name could be learnt.
    EXPECT_EQ(files.value("seen.txt").value("Size").toInt(), 0);
    EXPECT_EQ(files.value("seen.txt").value("Properties").toString(), "N");
    EXPECT_EQ(column(QStringLiteral("SELECT FolderName FROM Files WHERE IDMedia = %1 AND FileName "
                                    "= '##nullfile##' ORDER BY FolderName")
                         .arg(run.media)),
              (QStringList{m_root + '/', m_root + "/blind/", m_root + "/locked/"}));
    EXPECT_EQ(filesWithWords(run.media), 1); // open.txt
    expectNothingWrittenOutside();
    ::fchmodat(root.fd(), "locked", 0755, 0);
    ::fchmodat(root.fd(), "blind", 0755, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, HostileTree,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, CrowdedFolder, ::testing::Values(Engine::SQLite), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, UnreadableTree,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

} // namespace
