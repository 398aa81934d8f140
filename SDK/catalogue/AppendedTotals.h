#pragma once
// The kept totals of the file rows one appender writes into an SQLite
// catalogue. A trigger on every insert made each row's statement keep a
// statement journal and update the medium's totals: a third of a fast
// scan's time. The appender's rows go without it; this object sums them per
// medium and adds the sums to MediaTotals in the rows' own transaction,
// before any other statement, savepoint or commit (the appender's held
// work), so every reader and writer sees totals that match the rows.
//
//     appender.setHeldWork(std::make_unique<AppendedTotals>(db));
//     ... key = appender.append(); totals->add(media, folder, size, key); appender.holdWork();

#include "engine/PreparedStatement.h"
#include "engine/RowAppender.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace QuorvaneSDK {

class Database;

class AppendedTotals : public RowAppender::HeldWork {
public:
    explicit AppendedTotals(Database& db);

    // A row appended: its medium, folder name as stored, size in bytes and
    // the key it was given.
    void add(qint32 IDMedia, const QString& folder, qint64 bytes, qint64 key);

    bool send() override;
    void drop() override;

private:
    struct Medium {
        qint64 files = 0;
        qint64 bytes = 0;
        // The folders of the rows, each run of rows of one folder once (a
        // scan appends a folder's rows together); repeats are allowed.
        QStringList folders;
    };

    Database& m_db;
    QMap<qint32, Medium> m_media;
    // The key of the first row appended since the last send: keys only grow
    // and nothing else wrote meanwhile, so the rows from it on are these.
    qint64 m_firstKey = 0;
    PreparedStatement m_update;
    bool m_hasTable = false; // MediaTotals seen (it is never dropped once made)
};

} // namespace QuorvaneSDK
