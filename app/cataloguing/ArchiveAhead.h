#pragma once
// The listing of an archive and the analysis of its small entries, made on
// a content worker ahead of the writer (see ContentPrefetch): the entries
// in archive order, each extracted and looked at as the writer would
// (kind, words, thumbnail, MP3 tags, text preview). The writer then only
// stores the rows in that order. Nothing here runs a statement.
//
// Bounded: an archive with more entries than kMaxEntries is left to the
// writer whole, and once what is kept for the writer (files, words and
// previews) passes kMaxKeptBytes the later entries are listed but not
// extracted (the writer extracts those itself).

#include "foundation/Records.h"

#include <NX_TextExtractor/Types.h>

#include "archives/ArchiveReader.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace NX_TextExtractor {
class Extractor;
}

namespace QuorvaneCataloguing {

// Worth opening as an archive: the file-type rules saw a ZIP or RAR head,
// or the name has an archive's extension. The reader is then picked by the
// content alone (ArchiveReader::open), which may find no archive at all.
bool mayBeArchive(NX_TextExtractor::TypesFile type, const QString& path);

struct MadeEntry {
    QuorvaneSDK::ArchiveEntry entry;
    bool analysed = false; // extraction tried here; else the writer does it
    QString extracted;     // the file written ("" when none)
    NX_TextExtractor::FileType type;
    std::optional<QStringList> words;
    std::optional<QuorvaneSDK::JPG> thumbnail;
    std::optional<QuorvaneSDK::MP3Tags> mp3;
    std::optional<QString> preview; // the text a preview keeps
};

struct MadeArchive {
    QString path;
    QuorvaneSDK::CompressorType compression = QuorvaneSDK::CompressorType::Zip;
    QString comment;
    bool listed = false;
    QString lastError;
    QString folder;                 // where the entries were extracted
    std::vector<MadeEntry> entries; // file entries, in archive order
};

struct ArchiveAheadSettings {
    qint16 entryMaxKB = 0; // entries larger than this are not extracted
    bool words = false;
    bool onlyTypes = false;
    QString types;
    bool thumbnails = false;
    bool previews = false; // text previews
    qint16 previewKB = 0;
    QString folder; // a folder of its own for this archive
};

class ArchiveAhead {
public:
    // Limits; tests lower them to reach the writer's own paths.
    static inline size_t kMaxEntries = 20000;
    static inline qint64 kMaxKeptBytes = 32LL * 1024 * 1024;

    // The archive's listing with its entries analysed; nullopt when the
    // file is no archive, has too many entries or `stopping` turned true.
    static std::optional<MadeArchive> make(const QString& path,
                                           const ArchiveAheadSettings& settings,
                                           NX_TextExtractor::Extractor& extractor,
                                           const std::function<bool()>& stopping);
    // Removes what was made and not taken: thumbnails made aside and the
    // archive's folder.
    static void drop(MadeArchive& archive);
    // Whether the writer extracts this entry (the same test it applies).
    static bool extracted(const QuorvaneSDK::ArchiveEntry& entry, qint16 maxKB);

private:
    // `index`: the entry's place, naming the folder of a file kept.
    static void analyse(MadeEntry& made, size_t index, QuorvaneSDK::ArchiveReader& reader,
                        qint64& kept, const ArchiveAheadSettings& settings,
                        NX_TextExtractor::Extractor& extractor);
};

} // namespace QuorvaneCataloguing
