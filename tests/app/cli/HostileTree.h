#pragma once
// Hostile folder trees for the end-to-end scan tests, made with direct
// system calls relative to folder descriptors (so that paths may grow longer
// than shell tools and PATH_MAX allow), and the fixture that scans them with
// the program and checks what every hostile run must leave: a finished run,
// a catalogue that passes "db check", an empty work folder, and nothing
// changed beside the tree.

#include "CliFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

namespace QuorvaneTest {

// An open folder; files and sub-folders are made relative to it.
class TreeFolder {
public:
    // Opens `path`, making it when missing.
    explicit TreeFolder(const QString& path);
    ~TreeFolder();
    TreeFolder(TreeFolder&& other) noexcept;
    TreeFolder& operator=(TreeFolder&& other) noexcept;
    TreeFolder(const TreeFolder&) = delete;
    TreeFolder& operator=(const TreeFolder&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // Makes (or opens) the sub-folder `name`.
    TreeFolder sub(const QByteArray& name) const;
    // Writes a file; false when it cannot be made.
    bool file(const QByteArray& name, const QByteArray& data = {}) const;

private:
    explicit TreeFolder(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// Every entry below `root` (links not followed) with its kind, size and
// modification time: equal snapshots mean nothing was written there.
QStringList snapshot(const QString& root);

// A word of letters only for a number (the word index takes letters).
QByteArray letterWord(int number);

class HostileRun : public CliTest {
protected:
    HostileRun() { m_seed = false; }
    void SetUp() override;
    void TearDown() override;

    struct Run {
        CliResult result;
        QJsonObject summary;
        qint32 media = 0;
    };
    // scan ROOT --json with the extra arguments and content analysis on
    // (archives, words, text and image previews) unless they turn it off.
    Run scan(const QStringList& extra = {}, const QMap<QString, QString>& environment = {},
             const QStringList& launcher = {});
    // What every run must leave: db check passes, the work folder is empty,
    // the canary folder beside the tree and /etc/passwd are untouched and,
    // unless the test changed it on purpose, the tree is as it was.
    void expectNothingWrittenOutside(bool treeUnchanged = true);

    // The medium's files (folder rows left out) as the export command gives them.
    QJsonArray exported(qint32 media);
    // Name -> the file's exported record.
    QMap<QString, QJsonObject> byName(qint32 media);
    // Files of the medium that have words in the index.
    qint64 filesWithWords(qint32 media);

    QString m_root;
    QString m_canary;
    QStringList m_treeBefore, m_canaryBefore;
    QByteArray m_passwdBefore;
};

} // namespace QuorvaneTest
