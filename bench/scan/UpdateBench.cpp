#include "UpdateBench.h"

#include "CliRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace QuorvaneBench {
namespace {

namespace fs = std::filesystem;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A fresh SQLite home with the tree catalogued; the medium's key, 0 on failure.
int scannedHome(const QString& cli, const QString& home, const QString& tree,
                const QStringList& switches, QString& why) {
    CliResult r = runCli(cli, home, {"db", "upgrade"});
    if (r.status == 0)
        r = runCli(cli, home, QStringList{"scan", tree, "--label", "bench", "--json"} + switches);
    if (r.status != 0) {
        why = QString::fromLocal8Bit(r.err).trimmed();
        return 0;
    }
    return r.json.value("Media").toObject().value("id").toInt();
}

// Files rows with what hangs on each, keys aside, in folder and name order.
QString filesDigest(const QString& catalogue) {
    const QString name = QUuid::createUuid().toString();
    QString digest;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(catalogue);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QStringLiteral(
                "SELECT FolderName, FileName, FileExtension, FileSize, CASE WHEN FileName = "
                "'##nullfile##' THEN '' ELSE FileDateModified END, FileProperties, "
                "FileDescription, (SELECT count(*) FROM FilesContained c WHERE c.IDFile = "
                "f.IDFile), (SELECT count(*) FROM WordsFileIndex w WHERE w.IDFile = f.IDFile), "
                "(SELECT count(*) FROM Mp3TagsFile t WHERE t.IDFile = f.IDFile), (SELECT "
                "count(*) FROM PreviewFile p WHERE p.IDFile = f.IDFile) FROM Files f ORDER BY "
                "FolderName, FileName"));
            QCryptographicHash hash(QCryptographicHash::Sha256);
            long rows = 0;
            while (q.next()) {
                for (int i = 0; i < 11; ++i)
                    hash.addData(q.value(i).toString().toUtf8() + '\x1f');
                ++rows;
            }
            digest = QString::number(rows) + ' ' + QString::fromLatin1(hash.result().toHex());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return digest;
}

// 1% of the files each changed (one byte longer, a minute newer), removed
// (kept aside), moved to another folder, and as many added; undone by undo().
class TreeChanges {
public:
    TreeChanges(const fs::path& tree, const fs::path& aside) : m_aside(aside) {
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(tree))
            if (e.is_regular_file())
                files.push_back(e.path());
        std::sort(files.begin(), files.end());
        fs::create_directories(aside);
        for (size_t i = 0; i + 100 <= files.size(); i += 100) {
            change(files[i]);
            remove(files[i + 1], i);
            move(files[i + 2], files[i + 51].parent_path());
            add(files[i + 3].parent_path(), i);
        }
    }
    ~TreeChanges() { undo(); }

    void undo() {
        for (const auto& [path, st] : m_changed) {
            if (truncate(path.c_str(), st.st_size) == 0) {
                const struct timeval t[2] = {{st.st_atime, 0}, {st.st_mtime, 0}};
                utimes(path.c_str(), t);
            }
        }
        for (const auto& [from, to] : m_moved) {
            std::error_code ec;
            fs::rename(to, from, ec);
        }
        for (const fs::path& p : m_added) {
            std::error_code ec;
            fs::remove(p, ec);
        }
        m_changed.clear();
        m_moved.clear();
        m_added.clear();
        std::error_code ec;
        fs::remove_all(m_aside, ec);
    }

private:
    void change(const fs::path& p) {
        struct stat st {};
        if (stat(p.c_str(), &st) != 0 || truncate(p.c_str(), st.st_size + 1) != 0)
            return;
        const struct timeval t[2] = {{st.st_atime, 0}, {st.st_mtime + 60, 0}};
        utimes(p.c_str(), t);
        m_changed.push_back({p, st});
    }
    void remove(const fs::path& p, size_t i) {
        const fs::path to = m_aside / std::to_string(i);
        std::error_code ec;
        fs::rename(p, to, ec);
        if (!ec)
            m_moved.push_back({p, to});
    }
    void move(const fs::path& p, const fs::path& folder) {
        const fs::path to = folder / p.filename();
        std::error_code ec;
        if (fs::exists(to) || folder == p.parent_path())
            return;
        fs::rename(p, to, ec);
        if (!ec)
            m_moved.push_back({p, to});
    }
    void add(const fs::path& folder, size_t i) {
        const fs::path p = folder / ("added by the bench " + std::to_string(i) + ".txt");
        std::ofstream(p) << "added " << i << '\n';
        m_added.push_back(p);
    }

    fs::path m_aside;
    std::vector<std::pair<fs::path, struct stat>> m_changed;
    std::vector<std::pair<fs::path, fs::path>> m_moved; // from, to
    std::vector<fs::path> m_added;
};

UpdateRun updates(const QString& cli, const QString& data, const QString& tree,
                  const QStringList& switches, int runs, bool changed) {
    UpdateRun u;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home(data + "/home-XXXXXX");
        const int id = scannedHome(cli, home.path(), tree, switches, u.failure);
        if (id == 0)
            return u;
        std::optional<TreeChanges> changes;
        if (changed)
            changes.emplace(tree.toStdString(), (data + "/update-aside").toStdString());
        const CliResult r = runCli(
            cli, home.path(),
            QStringList{"scan", tree, "--update", QString::number(id), "--changes", "--json"} +
                switches);
        if (r.status != 0) {
            u.failure = QString::fromLocal8Bit(r.err).trimmed();
            return u;
        }
        times.push_back(r.seconds);
        u.files = r.json.value("Files").toInt();
        u.peakKb = std::max(u.peakKb, r.peakKb);
        if (changed && i == 0) {
            QTemporaryDir clean(data + "/home-XXXXXX");
            QString why;
            if (scannedHome(cli, clean.path(), tree, switches, why) == 0) {
                u.rows = QStringLiteral("clean scan failed: ") + why;
            } else {
                const QString updated = filesDigest(home.path() + "/Database/Dati.sqlite");
                const QString fresh = filesDigest(clean.path() + "/Database/Dati.sqlite");
                u.rows = updated == fresh && !updated.isEmpty()
                             ? QStringLiteral("rows same as a clean scan of the changed tree (%1 "
                                              "rows)")
                                   .arg(updated.section(' ', 0, 0))
                             : QStringLiteral("ROWS DIFFER from a clean scan of the changed tree");
            }
        }
    }
    u.seconds = median(times);
    return u;
}

} // namespace

UpdateRun unchangedUpdate(const QString& cli, const QString& data, const QString& tree,
                          const QStringList& switches, int runs) {
    return updates(cli, data, tree, switches, runs, false);
}

UpdateRun changedUpdate(const QString& cli, const QString& data, const QString& tree,
                        const QStringList& switches, int runs) {
    return updates(cli, data, tree, switches, runs, true);
}

} // namespace QuorvaneBench
