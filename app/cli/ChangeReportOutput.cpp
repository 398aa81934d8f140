/*
 * Renders a ChangeReport for the CLI in two forms. As text, it gives a summary line of counts and
 * byte figures, then one line per change grouped by kind. As JSON, it gives one object with an
 * array per kind, the folder lists and the same byte figures.
 */
#include "ChangeReportOutput.h"

#include <QJsonArray>

namespace QuorvaneCli {

using QuorvaneCataloguing::ChangedEntry;
using QuorvaneCataloguing::ChangeReport;

namespace {

QString bytes(double size) {
    // Truncates the double to a whole number: 1536.7 gives "1536 bytes".
    return QStringLiteral("%1 bytes").arg(qint64(size));
}

QJsonArray entriesJson(const QList<ChangedEntry>& entries, bool moved, bool changed) {
    QJsonArray array;
    for (const ChangedEntry& e : entries) {
        QJsonObject o{{QStringLiteral("Folder"), e.folder},
                      {QStringLiteral("Name"), e.name},
                      {QStringLiteral("Size"), e.size}};
        // An ID of 0 or below is left out of the object.
        if (e.id > 0)
            o.insert(QStringLiteral("ID"), e.id);
        // Only the Moved array carries FromFolder and only Changed carries OldSize;
        // changeReportJson sets these flags per kind.
        if (moved)
            o.insert(QStringLiteral("FromFolder"), e.fromFolder);
        if (changed)
            o.insert(QStringLiteral("OldSize"), e.oldSize);
        array.append(o);
    }
    return array;
}

} // namespace

QString changeReportText(const ChangeReport& r) {
    // Each .arg() fills the lowest placeholder still left, so the calls must stay in the order %1
    // to %10.
    QString text = QStringLiteral("%1 added (%2), %3 changed (%4), %5 removed (%6), %7 moved; "
                                  "%8 new folders, %9 folders gone; %10 unchanged\n")
                       .arg(r.added.size())
                       .arg(bytes(ChangeReport::bytes(r.added)))
                       .arg(r.changed.size())
                       .arg(bytes(ChangeReport::bytes(r.changed)))
                       .arg(r.removed.size())
                       .arg(bytes(ChangeReport::bytes(r.removed)))
                       .arg(r.moved.size())
                       .arg(r.addedFolders.size())
                       .arg(r.removedFolders.size())
                       .arg(r.unchanged);
    // Every label is padded to twelve characters so the paths line up in one column.
    for (const QString& f : r.addedFolders)
        text += QStringLiteral("new folder  %1\n").arg(f);
    for (const QString& f : r.removedFolders)
        text += QStringLiteral("gone folder %1\n").arg(f);
    for (const ChangedEntry& e : r.added)
        text += QStringLiteral("added       %1%2 (%3)\n").arg(e.folder, e.name, bytes(e.size));
    for (const ChangedEntry& e : r.changed)
        text += QStringLiteral("changed     %1%2 (%3, was %4)\n")
                    .arg(e.folder, e.name, bytes(e.size), bytes(e.oldSize));
    for (const ChangedEntry& e : r.removed)
        text += QStringLiteral("removed     %1%2 (%3)\n").arg(e.folder, e.name, bytes(e.size));
    // A move prints the old folder first, then the new one: fromFolder "old/", name "x.txt" and
    // folder "new/" give "old/x.txt -> new/".
    for (const ChangedEntry& e : r.moved)
        text += QStringLiteral("moved       %1%2 -> %3\n").arg(e.fromFolder, e.name, e.folder);
    for (const QString& f : r.unreadableFolders)
        text += QStringLiteral("unreadable  %1 (what is stored of it stays)\n").arg(f);
    for (const QString& f : r.skippedFolders)
        text += QStringLiteral("not looked  %1 (quick: its files taken as unchanged)\n").arg(f);
    return text;
}

QJsonObject changeReportJson(const ChangeReport& r) {
    // The byte figures sit beside the arrays rather than in them, one for each kind except Moved.
    return QJsonObject{
        {QStringLiteral("Added"), entriesJson(r.added, false, false)},
        {QStringLiteral("Changed"), entriesJson(r.changed, false, true)},
        {QStringLiteral("Removed"), entriesJson(r.removed, false, false)},
        {QStringLiteral("Moved"), entriesJson(r.moved, true, false)},
        {QStringLiteral("AddedFolders"), QJsonArray::fromStringList(r.addedFolders)},
        {QStringLiteral("RemovedFolders"), QJsonArray::fromStringList(r.removedFolders)},
        {QStringLiteral("UnreadableFolders"), QJsonArray::fromStringList(r.unreadableFolders)},
        {QStringLiteral("SkippedFolders"), QJsonArray::fromStringList(r.skippedFolders)},
        {QStringLiteral("Unchanged"), r.unchanged},
        {QStringLiteral("AddedBytes"), ChangeReport::bytes(r.added)},
        {QStringLiteral("ChangedBytes"), ChangeReport::bytes(r.changed)},
        {QStringLiteral("RemovedBytes"), ChangeReport::bytes(r.removed)},
    };
}

} // namespace QuorvaneCli
