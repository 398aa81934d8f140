#pragma once
// The catalogue's media as a list model, one row per medium: its label,
// group and type, the counts of its tooltip, where it is connected and
// whether its last scan finished. Every read runs as a job on a catalogue
// worker; the windows that show media (the media bar, the find window's
// "Look in" list, the group pickers) read this model, never the catalogue.
//
// Rows stand group by group (by name, ignoring letter case), each group in
// the catalogue's order; a medium added later goes at the end of its group.

#include "catalogue/MediumIdentity.h"
#include "foundation/Records.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <optional>

namespace QuorvaneApp {
class CatalogueWorker;
}

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneGui {

class MediaListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        GroupRole,
        TypeRole,          // int(MediaType)
        CountedRole,       // the counts of the tooltip have been read
        MountPointRole,    // "" when not connected
        MediumFolderRole,  // the medium's folder under the mount point
        IncompleteRole,    // its last scan did not finish
        CountsToolTipRole, // the tooltip's own line, without the marks
    };
    enum class State { Idle, Loading, Ready, Failed };

    // Where a connected medium is: the mount point and the medium's folder.
    struct Connection {
        QString mountPoint;
        QString folder;
    };

    // What one load reads, in one job.
    struct Content {
        QStringList groups;
        QList<QuorvaneSDK::Media> media;
        // The media's locations (the presence monitor follows them);
        // nothing when they could not be read.
        std::optional<QList<QuorvaneSDK::MediumLocation>> locations;
        std::optional<QSet<qint32>> incomplete;
    };

    explicit MediaListModel(QuorvaneApp::CatalogueWorker& worker, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the label; decoration: the type's picture; tooltip: the
    // incomplete line, the counts and the connected line.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Reads the list again on the worker; the rows stay as they are until
    // it comes (a newer reload replaces one still waiting).
    void reload();
    State state() const { return m_state; }
    bool isLoading() const { return m_state == State::Loading; }
    // Why the last load failed ("" after one that did not).
    const QString& error() const { return m_error; }
    // A load has come at least once.
    bool hasLoaded() const { return m_loaded; }
    // The groups the catalogue had at the last load.
    const QStringList& groups() const { return m_groups; }
    // The locations the last load read (nothing when they could not be).
    const std::optional<QList<QuorvaneSDK::MediumLocation>>& locations() const {
        return m_locations;
    }

    int rowOf(qint32 mediaId) const;
    qint32 idAt(int row) const;
    const QuorvaneSDK::Media& mediumAt(int row) const { return m_rows.at(row).media; }
    QList<qint32> ids() const;

    // Changes other windows made, shown without reading the list again.
    void addMedium(const QuorvaneSDK::Media& media); // a row already there is left
    void removeMedium(qint32 mediaId);
    void setLabel(qint32 mediaId, const QString& label);
    void setConnected(const QHash<qint32, Connection>& connected);
    // The media whose last scan did not finish; the others lose the mark.
    void setIncomplete(const QSet<qint32>& media);

    // Reads the medium's counts on the worker for its tooltip, once until
    // forgetCounts (its files changed).
    void countFiles(qint32 mediaId);
    void forgetCounts(qint32 mediaId);

    // The texts of a medium's tooltip.
    static QString countsText(const QuorvaneSDK::Media& media);
    static QString connectedText(const QString& mountPoint, const QString& folder);
    static inline const QString kIncompleteTip =
        QStringLiteral("Incomplete: its last scan did not finish; update it to complete it.");
    // "#,###": thousands separators of the user's locale; 0 gives "".
    static QString thousands(qint64 value);

    // Runs on the worker: what a load reads.
    static Content read(QuorvaneSDK::Main& main);

signals:
    // A load began or ended (loaded, failed): state() tells which. Idle
    // until the first reload().
    void stateChanged();
    // A load came; the rows were reset with it.
    void loaded();

private:
    struct Row {
        QuorvaneSDK::Media media;
        bool counted = false; // counts read (or being read)
        Connection connection;
        bool incomplete = false;
    };
    void take(Content content);
    void setState(State state, const QString& error = QString());
    int insertionRow(const QString& group) const;
    void changed(int row);

    QuorvaneApp::CatalogueWorker& m_worker;
    QList<Row> m_rows;
    QStringList m_groups;
    std::optional<QList<QuorvaneSDK::MediumLocation>> m_locations;
    QHash<qint32, Connection> m_connected; // kept across loads
    QSet<qint32> m_incomplete;             // kept across loads
    State m_state = State::Idle;           // nothing asked for yet
    QString m_error;
    bool m_loaded = false;
};

} // namespace QuorvaneGui
