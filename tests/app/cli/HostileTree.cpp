#include "HostileTree.h"

#include "TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvaneTest {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Lists one folder through its descriptor: name -> kind, size, time; the
// sub-folders' entries follow, prefixed with their path.
void listInto(int fd, const QByteArray& prefix, QStringList& out) {
    DIR* dir = fdopendir(::dup(fd));
    if (!dir)
        return;
    while (struct dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(QString::fromLatin1((prefix + name).toHex()))
                   .arg(st.st_mode & S_IFMT)
                   .arg(S_ISDIR(st.st_mode) ? 0 : st.st_size)
                   .arg(st.st_mtim.tv_sec);
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(fd, entry->d_name, kFolderFlags);
            if (sub >= 0) {
                listInto(sub, prefix + name + '/', out);
                ::close(sub);
            }
        }
    }
    closedir(dir);
}

// Removes everything below the folder `fd` (also deeper than PATH_MAX).
void emptyFolder(int fd) {
    DIR* dir = fdopendir(::dup(fd));
    if (!dir)
        return;
    while (struct dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (::unlinkat(fd, entry->d_name, 0) == 0)
            continue;
        const int sub = ::openat(fd, entry->d_name, kFolderFlags);
        if (sub >= 0) {
            ::fchmod(sub, 0755);
            emptyFolder(sub);
            ::close(sub);
        }
        ::unlinkat(fd, entry->d_name, AT_REMOVEDIR);
    }
    closedir(dir);
}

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
    return TreeFolder(::openat(m_fd, name.constData(), kFolderFlags));
}

bool TreeFolder::file(const QByteArray& name, const QByteArray& data) const {
    const int fd = ::openat(m_fd, name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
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
    m_treeBefore = snapshot(m_root);
    m_canaryBefore = snapshot(m_canary);
    QStringList args{QStringLiteral("scan"), m_root, QStringLiteral("--json")};
    for (const char* analysis : {"archives", "words", "text-previews", "image-previews"})
        if (!extra.contains(QStringLiteral("--no-") + QLatin1String(analysis)))
            args << QStringLiteral("--") + QLatin1String(analysis);
    Run run;
    run.result = runCliWith(m_home, args + extra, environment, launcher);
    run.summary = run.result.json().object();
    run.media = run.summary.value(QStringLiteral("Media")).toObject().value("id").toInt();
    return run;
}

void HostileRun::expectNothingWrittenOutside(bool treeUnchanged) {
    const CliResult check = cli({QStringLiteral("db"), QStringLiteral("check")});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    const QString work = m_home + QStringLiteral("/Uncompress");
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
