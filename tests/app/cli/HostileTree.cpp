/*
 * Builds hostile folder trees with system calls relative to folder descriptors, lists a tree into
 * a comparable snapshot, and removes trees of any depth. HostileRun ties these together: SetUp
 * makes a temporary parent holding the scanned tree and a canary folder and hashes /etc/passwd;
 * scan snapshots the tree and canary, then runs the program; expectNothingWrittenOutside compares
 * against those snapshots and that hash; TearDown empties the tree through descriptors. A test
 * must call scan before expectNothingWrittenOutside, since the snapshots it compares are taken
 * there.
 */
#include "HostileTree.h"

#include "TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvaneTest {

namespace {

// O_DIRECTORY makes the open fail on anything but a folder, and O_NOFOLLOW makes it fail on a
// link, so no descriptor here ever leads through a link.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Calls `visit` with each entry's name of the folder `fd` ("." and ".." left out).
void forEachEntry(int fd, const std::function<void(const char*)>& visit) {
    // The descriptor is duplicated because closedir closes the one it was given; the caller's `fd`
    // stays open. If dup or fdopendir fails, nothing is visited.
    DIR* dir = fdopendir(::dup(fd));
    if (!dir)
        return;
    while (struct dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            visit(entry->d_name);
    }
    closedir(dir);
}

// Calls `visit` with a descriptor of the sub-folder `name` of `fd`, if it opens.
void inSubFolder(int fd, const char* name, const std::function<void(int)>& visit) {
    const int sub = ::openat(fd, name, kFolderFlags);
    if (sub < 0)
        return;
    visit(sub);
    ::close(sub);
}

// Lists one folder through its descriptor: name -> kind, size, time; the
// sub-folders' entries follow, prefixed with their path.
void listInto(int fd, const QByteArray& prefix, QStringList& out) {
    forEachEntry(fd, [&](const char* name) {
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW describes a link itself rather than its target; an entry that has
        // vanished since readdir is simply left out.
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return;
        const QByteArray path = prefix + name;
        // The path is hex-encoded so that any byte, including spaces and newlines, keeps one entry
        // per line. Folders list a size of 0, so only their kind and time are compared.
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(QString::fromLatin1(path.toHex()))
                   .arg(st.st_mode & S_IFMT)
                   .arg(S_ISDIR(st.st_mode) ? 0 : st.st_size)
                   .arg(st.st_mtim.tv_sec);
        // Recursion goes through the sub-folder's descriptor, so paths longer than PATH_MAX are
        // still listed; links are not folders to lstat and are never entered.
        if (S_ISDIR(st.st_mode))
            inSubFolder(fd, name, [&](int sub) { listInto(sub, path + '/', out); });
    });
}

// Removes everything below the folder `fd` (also deeper than PATH_MAX).
void emptyFolder(int fd) {
    forEachEntry(fd, [fd](const char* name) {
        // Unlinking without AT_REMOVEDIR removes any non-folder; when it fails the entry is
        // treated as a folder.
        if (::unlinkat(fd, name, 0) == 0)
            return;
        inSubFolder(fd, name, [](int sub) {
            ::fchmod(sub, 0755);
            emptyFolder(sub);
        });
        ::unlinkat(fd, name, AT_REMOVEDIR);
    });
}

// Gives an empty array when the file cannot be read; the before and after hashes are then both
// empty and still compare equal.
QByteArray passwdHash() {
    QFile passwd(QStringLiteral("/etc/passwd"));
    if (!passwd.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(passwd.readAll(), QCryptographicHash::Sha256);
}

} // namespace

TreeFolder::TreeFolder(const QString& path) {
    const QByteArray raw = QFile::encodeName(path);
    ::mkdir(raw.constData(), 0755);
    // A failed mkdir (the folder exists) is ignored; if the open fails, m_fd stays -1 and isOpen
    // reports false.
    m_fd = ::open(raw.constData(), kFolderFlags);
}

TreeFolder::~TreeFolder() {
    if (m_fd >= 0)
        ::close(m_fd);
}

TreeFolder::TreeFolder(TreeFolder&& other) noexcept : m_fd(other.m_fd) {
    other.m_fd = -1;
}

TreeFolder& TreeFolder::operator=(TreeFolder&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

TreeFolder TreeFolder::sub(const QByteArray& name) const {
    ::mkdirat(m_fd, name.constData(), 0755);
    // The private constructor adopts the descriptor as it is, so a failed openat yields a
    // TreeFolder that is not open.
    return TreeFolder(::openat(m_fd, name.constData(), kFolderFlags));
}

bool TreeFolder::file(const QByteArray& name, const QByteArray& data) const {
    const int fd = ::openat(m_fd, name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A single write must write every byte: a short write counts as failure. Empty data skips the
    // write and still succeeds.
    const bool written = data.isEmpty() ||
                         ::write(fd, data.constData(), size_t(data.size())) == ssize_t(data.size());
    ::close(fd);
    return written;
}

QStringList snapshot(const QString& root) {
    QStringList entries;
    const int fd = ::open(QFile::encodeName(root).constData(), kFolderFlags);
    if (fd < 0)
        return entries;
    listInto(fd, QByteArray(), entries);
    ::close(fd);
    entries.sort();
    return entries;
}

// Digits are written in base 26, least significant first, then padded with 'q' to four bytes. For
// 255: 255 % 26 = 21 gives 'v', 255 / 26 = 9 gives 'j', so "wvj" becomes "wvjq"; 0 gives "waqq".
QByteArray letterWord(int number) {
    QByteArray word("w");
    do {
        word.append(char('a' + number % 26));
        number /= 26;
    } while (number > 0);
    while (word.size() < 4)
        word.append('q');
    return word;
}

void HostileRun::SetUp() {
    CliTest::SetUp();
    // The rest of the setup is skipped if the base fixture skipped the test or failed.
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString parent = makeTempFolder(QStringLiteral("qv-hostile"));
    // The folders must be reachable when the program runs as another user.
    ::chmod(QFile::encodeName(parent).constData(), 0755);
    m_root = parent + QStringLiteral("/tree");
    m_canary = parent + QStringLiteral("/canary");
    QDir().mkpath(m_root);
    QDir().mkpath(m_canary + QStringLiteral("/inside"));
    QFile canaryFile(m_canary + QStringLiteral("/inside/canary.txt"));
    ASSERT_TRUE(canaryFile.open(QIODevice::WriteOnly));
    canaryFile.write("canary words stay here\n");
    canaryFile.close();
    m_passwdBefore = passwdHash();
}

void HostileRun::TearDown() {
    // Trees deeper than PATH_MAX cannot be removed by path.
    const int fd = ::open(QFile::encodeName(m_root).constData(), kFolderFlags);
    if (fd >= 0) {
        emptyFolder(fd);
        ::close(fd);
    }
    CliTest::TearDown();
}

HostileRun::Run HostileRun::scan(const QStringList& extra,
                                 const QMap<QString, QString>& environment,
                                 const QStringList& launcher) {
    // These snapshots are the baseline that expectNothingWrittenOutside compares against.
    m_treeBefore = snapshot(m_root);
    m_canaryBefore = snapshot(m_canary);
    QStringList args{QStringLiteral("scan"), m_root, QStringLiteral("--json")};
    // An analysis is turned on unless `extra` holds its "--no-" form; `extra` is still passed as
    // well, so the program also receives that "--no-" flag.
    for (const char* analysis : {"archives", "words", "text-previews", "image-previews"})
        if (!extra.contains(QStringLiteral("--no-") + QLatin1String(analysis)))
            args << QStringLiteral("--") + QLatin1String(analysis);
    Run run;
    run.result = runCliWith(m_home, args + extra, environment, launcher);
    run.summary = run.result.json().object();
    // Stays 0 when the summary has no Media object.
    run.media = run.summary.value(QStringLiteral("Media")).toObject().value("id").toInt();
    return run;
}

void HostileRun::expectNothingWrittenOutside(bool treeUnchanged) {
    const CliResult check = cli({QStringLiteral("db"), QStringLiteral("check")});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    const QString work = m_home + QStringLiteral("/Uncompress");
    // Hidden and system entries are listed too, so no leftover file in the work folder goes
    // unnoticed.
    EXPECT_EQ(
        QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
        QStringList())
        << "the work folder keeps files";
    EXPECT_EQ(snapshot(m_canary), m_canaryBefore) << "the folder beside the tree changed";
    EXPECT_EQ(passwdHash(), m_passwdBefore) << "/etc/passwd changed";
    if (treeUnchanged) {
        EXPECT_EQ(snapshot(m_root), m_treeBefore) << "the scanned tree changed";
    }
}

QJsonArray HostileRun::exported(qint32 media) {
    const CliResult r = cli({QStringLiteral("export"), QString::number(media),
                             QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.json().array();
}

QMap<QString, QJsonObject> HostileRun::byName(qint32 media) {
    QMap<QString, QJsonObject> files;
    for (const QJsonValue& v : exported(media))
        files.insert(v.toObject().value(QStringLiteral("Name")).toString(), v.toObject());
    return files;
}

qint64 HostileRun::filesWithWords(qint32 media) {
    return scalar(QStringLiteral("SELECT count(DISTINCT i.IDFile) FROM WordsFileIndex i JOIN "
                                 "Files f ON f.IDFile = i.IDFile WHERE f.IDMedia = %1")
                      .arg(media));
}

} // namespace QuorvaneTest
