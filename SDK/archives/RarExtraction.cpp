/*
 * Unpacks RAR entries with libarchive and writes each one through ConfinedWriter. Both entry
 * points first build a set of blocked names from RarHeaderReader's own listing. They then open the
 * archive with libarchive and walk its headers in order, matching each header by its candidate
 * names. extractOne stops at the first match and writes it under its last path component.
 * extractAll writes every plain, unblocked file under its full safe path and counts the successes.
 */
#include "archives/RarExtraction.h"
#include "archives/ArchiveText.h"
#include "archives/ConfinedWriter.h"
#include "archives/RarHeaderReader.h"

#include <QSet>

#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace QuorvaneSDK::RarExtraction {

namespace {

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

// On failure the message is copied before reset, since the string belongs to the archive object
// that reset frees. A null result means the open failed.
ArchivePtr openArchive(const QString& path, QString* error) {
    ArchivePtr a(archive_read_new(), archive_read_free);
    if (!a)
        return a;
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    if (archive_read_open_filename(a.get(), path.toLocal8Bit().constData(), 64 * 1024) !=
        ARCHIVE_OK) {
        if (error)
            *error = QString::fromUtf8(archive_error_string(a.get()));
        a.reset();
    }
    return a;
}

// The entry's path as the catalogue lists it: libarchive's Unicode form
// when it has one, else the stored bytes in code page 437 (the header
// reader's rule for names without a Unicode form).
QStringList candidateNames(archive_entry* entry) {
    // The Unicode form comes first, so extractAll uses it when present, while extractOne accepts a
    // match on either form.
    QStringList names;
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        names.append(ArchiveText::normalisedEntryPath(QString::fromUtf8(utf8)));
    if (const char* raw = archive_entry_pathname(entry))
        names.append(ArchiveText::normalisedEntryPath(ArchiveText::fromCp437(raw)));
    return names;
}

bool isPlainFile(archive_entry* entry) {
    return archive_entry_filetype(entry) == AE_IFREG && !archive_entry_is_encrypted(entry);
}

bool writeEntry(archive* a, archive_entry* entry, const QString& destFolder,
                const QStringList& relativePath, qint64 limit, QString* error) {
    // The declared size, when the header has one, can only lower the caller's limit.
    if (archive_entry_size_is_set(entry))
        limit = qMin(limit, qint64(archive_entry_size(entry)));
    const auto read = [a](char* buffer, qint64 capacity) -> qint64 {
        const la_ssize_t n = archive_read_data(a, buffer, size_t(capacity));
        // Any negative libarchive result is passed on as -1.
        return n < 0 ? -1 : qint64(n);
    };
    return ConfinedWriter::write(destFolder, relativePath, read, limit, error);
}

// Entries the header reader marks as encrypted or split across volumes:
// libarchive does not always notice either, and neither can be unpacked
// from this file alone.
QSet<QString> blockedNames(const QString& archivePath) {
    // Names are case-folded here and in isBlocked, so a blocked entry stays blocked whatever
    // letter case libarchive reports.
    QSet<QString> blocked;
    for (const RarEntry& e : RarHeaderReader::readFile(archivePath).Entries)
        if (e.IsEncrypted || e.IsSplit)
            blocked.insert(e.Name.toCaseFolded());
    return blocked;
}

bool isBlocked(const QSet<QString>& blocked, const QStringList& names) {
    for (const QString& name : names)
        if (blocked.contains(name.toCaseFolded()))
            return true;
    return false;
}

} // namespace

bool extractOne(const QString& archivePath, const QString& entryPath, const QString& destFolder,
                qint64 limit, QString* error) {
    // The request goes through the same normalisation as the candidate names, so "/" and "\"
    // spellings compare equal.
    const QString wanted = ArchiveText::normalisedEntryPath(entryPath.trimmed());
    const QStringList target = ConfinedWriter::safeComponents(wanted);
    if (target.isEmpty()) {
        if (error)
            *error = QStringLiteral("no entry name given");
        return false;
    }
    const QSet<QString> blocked = blockedNames(archivePath);
    ArchivePtr a = openArchive(archivePath, error);
    if (!a)
        return false;
    archive_entry* entry = nullptr;
    // Headers that come with warnings are still examined.
    while (archive_read_next_header(a.get(), &entry) >= ARCHIVE_WARN) {
        const QStringList names = candidateNames(entry);
        bool match = false;
        for (const QString& name : names)
            match = match || name.compare(wanted, Qt::CaseInsensitive) == 0;
        if (!match)
            continue;
        if (!isPlainFile(entry) || isBlocked(blocked, names)) {
            if (error)
                *error = QStringLiteral("the entry is not a readable file");
            return false;
        }
        // Only the last component is passed, so a wanted path a/b/c.txt is written as
        // destFolder/c.txt.
        return writeEntry(a.get(), entry, destFolder, {target.last()}, limit, error);
    }
    // A message already in error, such as one from openArchive, is kept.
    if (error && error->isEmpty())
        *error = QStringLiteral("no such entry: ") + wanted;
    return false;
}

int extractAll(const QString& archivePath, const QString& destFolder, qint64 limit,
               QString* error) {
    const QSet<QString> blocked = blockedNames(archivePath);
    ArchivePtr a = openArchive(archivePath, error);
    if (!a)
        return 0;
    int written = 0;
    archive_entry* entry = nullptr;
    while (archive_read_next_header(a.get(), &entry) >= ARCHIVE_WARN) {
        const QStringList names = candidateNames(entry);
        // Nameless, non-regular, encrypted and blocked entries are skipped without being counted.
        if (names.isEmpty() || !isPlainFile(entry) || isBlocked(blocked, names))
            continue;
        const QStringList path = ConfinedWriter::safeComponents(names.first());
        // A failed write is not counted and does not stop the loop.
        if (!path.isEmpty() && writeEntry(a.get(), entry, destFolder, path, limit, error))
            ++written;
    }
    return written;
}

} // namespace QuorvaneSDK::RarExtraction
