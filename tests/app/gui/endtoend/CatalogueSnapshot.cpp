/*
 * Builds a text snapshot of one catalogued medium that two runs can compare, by running the
 * command-line program as a separate process. The snapshot holds the medium's JSON and each file's
 * JSON with keys such as ids and access dates removed, plus the medium's folder listing and the
 * paths found for each search word. CommandLine::run starts the program with its own home folders
 * set. ran turns any failing command into an "error:" line, so a failure shows in the snapshot
 * instead of stopping it. The lines are sorted at the end, so the result does not depend on the
 * order the program prints in.
 */
#include "CatalogueSnapshot.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include <algorithm>

namespace QuorvaneTest {

CommandLine::CommandLine(QString program, QString quorvaneHome, QString home)
    : m_program(std::move(program)), m_quorvaneHome(std::move(quorvaneHome)),
      m_home(std::move(home)) {
}

CommandRun CommandLine::run(const QStringList& args, const QByteArray& input) const {
    QProcess process;
    // Starts from the caller's environment and overrides only the two home variables, so every run
    // reads and writes the catalogue under the given folders.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVANE_HOME"), m_quorvaneHome);
    env.insert(QStringLiteral("HOME"), m_home);
    process.setProcessEnvironment(env);
    process.start(m_program, args);
    // Input is written only when some is given. The write channel is closed in every case, so a
    // program reading standard input sees its end instead of waiting.
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    CommandRun result;
    // A run that has not ended within 120 seconds is killed and reported through err, and its exit
    // code stays at CommandRun's default.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("did not end: ") + args.join(QLatin1Char(' '));
        return result;
    }
    // A crash is reported as -2 instead of an exit code, so it never reads as success.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

namespace {

const QSet<QString> kMediumKeys = {QStringLiteral("id"), QStringLiteral("Label"),
                                   QStringLiteral("EAN13"), QStringLiteral("Space_Free"),
                                   QStringLiteral("Space_Used")};
const QSet<QString> kFileKeys = {QStringLiteral("id"), QStringLiteral("Media"),
                                 QStringLiteral("IDParentFile"),
                                 QStringLiteral("DateLastAccessed")};

// Removes the given keys at every depth, through arrays as well as objects, and returns scalars as
// they are. For example, {"id":1,"Size":5,"Parts":[{"id":2}]} with kFileKeys becomes
// {"Size":5,"Parts":[{}]}.
QJsonValue without(const QJsonValue& value, const QSet<QString>& keys) {
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : value.toArray())
            out.append(without(item, keys));
        return out;
    }
    if (!value.isObject())
        return value;
    QJsonObject out;
    const QJsonObject in = value.toObject();
    for (auto it = in.begin(); it != in.end(); ++it)
        if (!keys.contains(it.key()))
            out.insert(it.key(), without(it.value(), keys));
    return out;
}

std::string line(const char* kind, const QJsonValue& value) {
    // Compact JSON keeps each record on a single line behind its kind word.
    const QByteArray text = value.isArray()
                                ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return std::string(kind) + ' ' + text.toStdString();
}

// Runs a command; on failure one "error:" line goes into the lines.
bool ran(const CommandLine& cli, const QStringList& args, CommandRun& run,
         std::vector<std::string>& lines) {
    run = cli.run(args);
    if (run.exitCode == 0)
        return true;
    lines.push_back("error: " + args.join(QLatin1Char(' ')).toStdString() + ": " +
                    run.err.toStdString());
    return false;
}

void addMedium(const CommandLine& cli, qint32 id, QString& label, std::vector<std::string>& lines) {
    CommandRun run;
    if (!ran(cli,
             {QStringLiteral("media"), QStringLiteral("show"), QString::number(id),
              QStringLiteral("--json")},
             run, lines))
        return;
    // The label is kept for the word searches, which select the medium by its label. It stays
    // empty when the show command fails, and then no search is run.
    label = run.json().object().value(QLatin1String("Label")).toString();
    lines.push_back(line("medium", without(run.json().object(), kMediumKeys)));
    // Each non-empty line of the ls output becomes one folder line.
    if (ran(cli, {QStringLiteral("ls"), QString::number(id)}, run, lines))
        for (const QString& folder : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines.push_back("folder " + folder.toStdString());
}

void addFiles(const CommandLine& cli, qint32 id, std::vector<std::string>& lines) {
    CommandRun run;
    if (!ran(cli, {QStringLiteral("export"), QString::number(id), QStringLiteral("--json")}, run,
             lines))
        return;
    for (const QJsonValue& file : run.json().array()) {
        // Each exported file is looked up again by its id, so the snapshot holds the record that
        // the show command gives for it.
        const QString fileId = QString::number(file.toObject().value(QLatin1String("id")).toInt());
        CommandRun shown;
        if (ran(cli, {QStringLiteral("show"), fileId, QStringLiteral("--json")}, shown, lines))
            lines.push_back(line("file", without(shown.json().object(), kFileKeys)));
    }
}

void addWords(const CommandLine& cli, const QString& label, const QStringList& words,
              std::vector<std::string>& lines) {
    for (const QString& word : words) {
        CommandRun run;
        if (!ran(cli,
                 {QStringLiteral("search"), QStringLiteral("--words"), word,
                  QStringLiteral("--media"), label, QStringLiteral("--json")},
                 run, lines))
            continue;
        QStringList found;
        for (const QJsonValue& file : run.json().array())
            found << file.toObject().value(QLatin1String("FolderName")).toString() +
                         file.toObject().value(QLatin1String("Name")).toString();
        // Each path is the folder name joined to the file name. The paths are sorted so a word's
        // line does not depend on the order of the search results.
        found.sort();
        lines.push_back("word " + word.toStdString() + ": " +
                        found.join(QLatin1Char(' ')).toStdString());
    }
}

} // namespace

std::vector<std::string> mediumSnapshot(const CommandLine& cli, qint32 mediumId,
                                        const QStringList& words) {
    std::vector<std::string> lines;
    QString label;
    addMedium(cli, mediumId, label, lines);
    addFiles(cli, mediumId, lines);
    if (!label.isEmpty())
        addWords(cli, label, words, lines);
    // Sorting all the lines lets snapshots from two runs be compared line by line, whatever order
    // the files were exported or searched in.
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace QuorvaneTest
