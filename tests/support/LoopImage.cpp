/*
 * Builds an ext4 image file by running external tools and mounts it through the loop device. The
 * outcome of each step is kept in m_reason, which is empty only while everything has worked. The
 * constructor stops at the first missing requirement: root, the tools, or the image file. When
 * root or the tools are missing, m_image stays empty and mount refuses. Mount points are kept in
 * order, so unmount with no folder, and the destructor, take the last one first.
 */
#include "LoopImage.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace QuorvaneTest {

namespace {

QString tool(const char* name) {
    // When a list of folders is given, QStandardPaths searches only those and not PATH; a missing
    // tool comes back as an empty string.
    return QStandardPaths::findExecutable(QString::fromLatin1(name),
                                          {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
}

// Runs the program; "" when it succeeded, else what it said.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    // Merging the channels lets error text a tool prints on standard error reach the returned
    // message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return program + QStringLiteral(" did not finish");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 %2: %3")
            .arg(program, args.join(QLatin1Char(' ')),
                 QString::fromLocal8Bit(p.readAll()).trimmed());
    return QString();
}

} // namespace

LoopImage::LoopImage(const QString& label, int megabytes) {
    if (::geteuid() != 0) {
        m_reason = QStringLiteral("loop mounts need root");
        return;
    }
    const QString mkfs = tool("mkfs.ext4");
    if (mkfs.isEmpty() || tool("mount").isEmpty()) {
        m_reason = QStringLiteral("mkfs.ext4 and mount are needed (e2fsprogs, mount)");
        return;
    }
    m_image = makeTempFolder(QStringLiteral("qv-loop")) + QStringLiteral("/volume.img");
    QFile file(m_image);
    // The size is megabytes shifted by 20, so the default 8 gives 8388608 bytes.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(megabytes) << 20)) {
        m_reason = QStringLiteral("cannot make %1").arg(m_image);
        return;
    }
    file.close();
    // -F makes mkfs.ext4 proceed on a regular file. On success run returns an empty string, which
    // makes usable() true.
    m_reason = run(
        mkfs, {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-L"), label, m_image});
}

LoopImage::~LoopImage() {
    // A mount that cannot be undone is dropped from the list, so the loop still ends.
    while (!m_mounts.isEmpty())
        if (!unmount())
            m_mounts.removeLast();
}

bool LoopImage::mount(const QString& folder, bool readOnly) {
    if (m_image.isEmpty())
        return false;
    QDir().mkpath(folder);
    const QString options = readOnly ? QStringLiteral("loop,ro") : QStringLiteral("loop");
    const QString failure = run(tool("mount"), {QStringLiteral("-o"), options, m_image, folder});
    if (!failure.isEmpty()) {
        // A failed mount also turns usable() false, since it reads the same field.
        m_reason = failure;
        return false;
    }
    m_mounts.append(folder);
    return true;
}

bool LoopImage::unmount(const QString& folder) {
    const QString target = folder.isEmpty() ? mountPoint() : folder;
    if (target.isEmpty())
        return false;
    const QString failure = run(tool("umount"), {target});
    if (!failure.isEmpty()) {
        m_reason = failure;
        return false;
    }
    m_mounts.removeOne(target);
    return true;
}

QString LoopImage::uuid() const {
    QProcess p;
    p.start(tool("blkid"), {QStringLiteral("-p"), QStringLiteral("-s"), QStringLiteral("UUID"),
                            QStringLiteral("-o"), QStringLiteral("value"), m_image});
    p.waitForFinished(30000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

} // namespace QuorvaneTest
