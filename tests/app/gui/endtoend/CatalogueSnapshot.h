#pragma once
// What a catalogue holds of one medium, read only through the command-line
// program, as sorted lines without what differs between two scans of the
// same tree (keys, the medium's label and code, the volume's free space,
// access dates, which reading a file may change): the medium with its
// statistics, its folders, every file as the "show" command gives it (with
// an archive's entries, MP3 tags and previews), and the files each word of
// the index finds.

#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace QuorvaneTest {

struct CommandRun {
    int exitCode = -1;
    QString out;
    QString err;
    QJsonDocument json() const { return QJsonDocument::fromJson(out.toUtf8()); }
};

// quorvane-cli with a home of its own (QUORVANE_HOME and HOME).
class CommandLine {
public:
    CommandLine(QString program, QString quorvaneHome, QString home);
    // `input` is written to the program's standard input (a password).
    CommandRun run(const QStringList& args, const QByteArray& input = {}) const;

private:
    QString m_program;
    QString m_quorvaneHome;
    QString m_home;
};

// The lines; a line "error: ..." tells of a command that failed.
std::vector<std::string> mediumSnapshot(const CommandLine& cli, qint32 mediumId,
                                        const QStringList& words);

} // namespace QuorvaneTest
