#pragma once
// A file a test writes, with the folders it needs.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace QuorvaneTest {

// Writes `bytes` to `path` (its folders made); false when it cannot.
inline bool writeTestFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace QuorvaneTest
