/*
 * Prepares an archive on a worker before the catalogue writer sees it. make runs one listing pass
 * and appends a MadeEntry for each file entry. While the shared byte total `kept` is under
 * kMaxKeptBytes and extracted() approves, it lets analyse extract and examine the entry at once.
 * analyse fills words, preview, thumbnail or MP3 tags, then deletes the extracted file or moves it
 * to a folder named by the entry's index. drop undoes a make that is not taken.
 */
#include "ArchiveAhead.h"

#include "archives/ArchiveText.h"
#include "catalogue/Mp3TagStore.h"
#include "catalogue/PreviewStore.h"
#include "catalogue/WordIndex.h"
#include "foundation/Helpers.h"

#include <NX_TextExtractor/Extractor.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace QuorvaneCataloguing {

using namespace QuorvaneSDK;
using NX_TextExtractor::TypesFile;

bool mayBeArchive(TypesFile type, const QString& path) {
    return type == TypesFile::ZIPArchiveFile || type == TypesFile::RARArchiveFile ||
           ArchiveReader::mayBeArchiveName(path);
}

// Sizes are compared in thousands of bytes and the bound is inclusive: with maxKB 100, an entry of
// 100000 bytes passes and one of 100001 bytes (100.001) does not. The name is cleaned the way
// ContentDispatch cleans a row's name.
bool ArchiveAhead::extracted(const ArchiveEntry& entry, qint16 maxKB) {
    const QString name = CleanSqlText(ArchiveText::namePart(entry.Path));
    return !entry.IsFolder && !entry.IsEncrypted && !name.isEmpty() &&
           !(double(maxKB) < entry.Size / 1000.0) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

std::optional<MadeArchive> ArchiveAhead::make(const QString& path,
                                              const ArchiveAheadSettings& settings,
                                              NX_TextExtractor::Extractor& extractor,
                                              const std::function<bool()>& stopping) {
    const std::unique_ptr<ArchiveReader> reader = ArchiveReader::open(path);
    if (!reader)
        return std::nullopt;
    MadeArchive made;
    made.path = reader->path();
    made.compression = reader->compressionType();
    made.comment = reader->catalogueComment();
    made.folder = settings.folder;
    qint64 kept = 0;
    bool tooMany = false;
    made.listed = reader->list([&](const ArchiveEntry& entry) {
        // The limit is tested before the folder test, so once kMaxEntries file entries are held,
        // any further entry, even a folder, ends the listing. tooMany is set only when the end did
        // not come from `stopping`.
        if (stopping() || made.entries.size() >= kMaxEntries) {
            tooMany = !stopping();
            return false;
        }
        if (entry.IsFolder)
            return true;
        // Folders get no MadeEntry, so the index handed to analyse counts file entries from 1.
        // `kept` is tested before extraction, so the entry that crosses kMaxKeptBytes is still
        // analysed in full.
        MadeEntry& added = made.entries.emplace_back();
        added.entry = entry;
        // Extracted during the listing: some formats read the archive again
        // from its start for an entry asked for later.
        if (kept < kMaxKeptBytes && !settings.folder.isEmpty() &&
            extracted(entry, settings.entryMaxKB))
            analyse(added, made.entries.size(), *reader, kept, settings, extractor);
        return true;
    });
    made.lastError = reader->lastError();
    if (tooMany || stopping()) {
        // Deletes everything extracted so far, kept folders included, before nothing is returned.
        drop(made);
        return std::nullopt;
    }
    return made;
}

void ArchiveAhead::analyse(MadeEntry& made, size_t index, ArchiveReader& reader, qint64& kept,
                           const ArchiveAheadSettings& settings,
                           NX_TextExtractor::Extractor& extractor) {
    // Set first, so the early returns below leave it true with `extracted` empty, which
    // analyseMade takes as nothing left to do. Only the catch resets it, so the writer extracts
    // the entry itself.
    made.analysed = true;
    try {
        // Extracted into one folder, looked at and removed; only a file the
        // writer reads again moves to a folder of its own (two entries of
        // one name in different folders of the archive must not meet).
        const QString folder = settings.folder + QStringLiteral("/next");
        if (!QDir().mkpath(folder))
            return;
        // Same unit as extracted(): entryMaxKB 64 allows 64000 bytes.
        const qint64 limit = qint64(settings.entryMaxKB) * 1000;
        const QString file = reader.extract(made.entry, folder, limit);
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return;
        made.extracted = file;
        made.type = extractor.get_FileType(file);
        bool keep = false;
        if (made.type.isText) {
            if (settings.words)
                made.words = WordIndex::wordsOf(extractor, file, 3, 20, QString(),
                                                settings.onlyTypes, settings.types)
                                 .value_or(QStringList());
            // Counted as two bytes per QChar: the words "cat" and "dog" add 12.
            if (made.words)
                for (const QString& word : *made.words)
                    kept += word.size() * 2;
            if (settings.previews)
                made.preview = PreviewStore::textPreviewOf(extractor, file, settings.previewKB);
            // The writer reads it again only for words not made here.
            keep = settings.words && !made.words;
            kept += made.preview ? made.preview->size() * 2 : 0;
        } else if (made.type.isImage && settings.thumbnails) {
            // A picture too small for a thumbnail is stored as it is.
            JPG slim;
            // The picture is kept and moved below, since the thumbnail may be that very file.
            slim.ThumbinalFileName = PreviewStore::thumbnailFileOf(file);
            made.thumbnail = slim;
            keep = true;
        } else if (made.type.Type == TypesFile::MP3AudioFile) {
            // When the file cannot be opened, no tags exist and the file is kept for the writer,
            // just as when reading finds none.
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                made.mp3 = Mp3TagStore::readTags(fd);
                ::close(fd);
            }
            keep = !made.mp3;
        }
        if (!keep) {
            QFile::remove(file);
            return;
        }
        const QString own = settings.folder + QLatin1Char('/') + QString::number(index);
        const QString moved = own + QLatin1Char('/') + QFileInfo(file).fileName();
        if (!QDir().mkpath(own) || !QFile::rename(file, moved))
            throw std::runtime_error("the extracted entry cannot be kept");
        // A picture serving as its own thumbnail must follow its file to the new path.
        if (made.thumbnail && made.thumbnail->ThumbinalFileName == file)
            made.thumbnail->ThumbinalFileName = moved;
        made.extracted = moved;
        kept += QFileInfo(moved).size();
    } catch (...) {
        // The writer meets the fault when it does this entry itself.
        if (!made.extracted.isEmpty())
            QFile::remove(made.extracted);
        made.analysed = false;
        made.words.reset();
        made.mp3.reset();
        made.preview.reset();
        // Tested while made.extracted still holds the path: a separate thumbnail is deleted, and
        // one that is the extracted file was removed just above.
        if (made.thumbnail && made.thumbnail->ThumbinalFileName != made.extracted)
            QFile::remove(made.thumbnail->ThumbinalFileName);
        made.thumbnail.reset();
        made.extracted.clear();
    }
}

void ArchiveAhead::drop(MadeArchive& archive) {
    for (MadeEntry& entry : archive.entries) {
        // A thumbnail made aside is removed, never the picture itself.
        if (entry.thumbnail && !entry.thumbnail->ThumbinalFileName.isEmpty() &&
            QFileInfo(entry.thumbnail->ThumbinalFileName) != QFileInfo(entry.extracted))
            QFile::remove(entry.thumbnail->ThumbinalFileName);
        entry.thumbnail.reset();
    }
    archive.entries.clear();
    // The recursive removal also deletes every extracted or moved entry file under the archive's
    // folder.
    if (!archive.folder.isEmpty())
        QDir(archive.folder).removeRecursively();
}

} // namespace QuorvaneCataloguing
