#pragma once
// A scratch folder per fuzz input: the input as a file, an output folder
// for whatever the code under test writes, and a check that nothing was
// written beside them. Removed with everything in it when it goes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace QuorvaneFuzz {

class WorkFolder {
public:
    WorkFolder() { QDir(dir_.path()).mkdir(QStringLiteral("out")); }

    QString inputPath() const { return dir_.filePath(QStringLiteral("input")); }
    QString outputFolder() const { return dir_.filePath(QStringLiteral("out")); }

    bool writeInput(const QByteArray& bytes) const {
        QFile file(inputPath());
        return dir_.isValid() && file.open(QIODevice::WriteOnly) &&
               file.write(bytes) == bytes.size();
    }

    // Only "input" and "out" may exist beside each other; anything else was
    // written through a name that escaped the output folder.
    void checkNothingEscaped() const {
        const QStringList names =
            QDir(dir_.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names)
            if (name != QLatin1String("input") && name != QLatin1String("out"))
                __builtin_trap();
    }

private:
    QTemporaryDir dir_;
};

} // namespace QuorvaneFuzz
