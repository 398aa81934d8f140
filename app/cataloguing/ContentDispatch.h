#pragma once
// What a run derives from a file after its row is written: the entries of
// archives (ZIP, RAR, 7z, tar, cab, ISO 9660; stored as contained files,
// small ones extracted into the run's work folder and analysed), word index,
// previews and MP3 tags.

#include "foundation/Records.h"

#include <NX_TextExtractor/Types.h>

#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace QuorvaneSDK {
class ArchiveReader;
struct ArchiveEntry;
class Main;
} // namespace QuorvaneSDK

namespace QuorvaneCataloguing {

class ContentPrefetch;
class ContentStores;
class WorkFolder;
struct MadeArchive;
struct MadeEntry;

// The run as the dispatch sees it.
class DispatchOwner {
public:
    virtual ~DispatchOwner() = default;
    // ScanningInProcess: false once the user stopped the run.
    virtual bool isScanning() const = 0;
    virtual void NewFileArchivedScanned(const QString& NewFile) = 0;
    // A pop-up of kind Error, 10 seconds.
    virtual void showErrorPopUp(const QString& text) = 0;
    // Rows written (batch pacing).
    virtual void wroteRows(int rows) = 0;
};

class ContentDispatch {
public:
    ContentDispatch(QuorvaneSDK::Main& main, const QuorvaneSDK::SetUp& settings,
                    ContentStores* stores, WorkFolder& work, DispatchOwner& owner);

    // The file whose row was just written; `path` opens it (its real bytes).
    // `type`, when given, is the kind the file-type rules gave it already, so
    // the file is opened only when its kind asks for more; `mp3`, when given,
    // holds its MP3 tags read already (IDFile aside). `fileId`, when above
    // 0, is the file's row (one kept and analysed again); else the row just
    // appended.
    void dispatch(const QString& path,
                  const std::optional<NX_TextExtractor::FileType>& type = std::nullopt,
                  const std::optional<QuorvaneSDK::MP3Tags>& mp3 = std::nullopt, qint32 fileId = 0);
    // Content of a file on disk whose row (of the target's kind) is the newest.
    void handle_FileContent(const QString& FileName, QuorvaneSDK::Targets Target);
    // MP3 tags are read unless a run turns them off (on by default).
    void setReadMp3Tags(bool read) { m_readMp3Tags = read; }
    // Archives listed and their entries analysed ahead are taken from it.
    void setPrefetch(ContentPrefetch* ahead) { m_ahead = ahead; }

private:
    // Every entry of the archive the reader was picked for.
    void listArchive(QuorvaneSDK::ArchiveReader& reader);
    // The same from a listing made ahead; entries not extracted there are
    // extracted here.
    void storeArchive(MadeArchive& made);
    // The content of entries whose rows were written (key, entry).
    void analyseMade(std::vector<std::pair<qint32, MadeEntry*>>& written,
                     const QString& archivePath,
                     std::unique_ptr<QuorvaneSDK::ArchiveReader>& reader);
    // The writer's own extraction of a contained file and its analysis.
    void extractAndAnalyse(QuorvaneSDK::ArchiveReader& reader,
                           const QuorvaneSDK::ArchiveEntry& entry);
    // After a listing: encrypted entries (listed, never extracted) and the
    // fault of an archive read only in part, each noted in the log in one
    // line. The run passes over a damaged archive as over damaged content.
    void reportListing(const QString& path, const QString& lastError, bool listed, int encrypted);
    // Words and text preview of an archive's comment, under the archive's row.
    void storeArchiveComment(const QString& comment, qint32 archiveId);
    static QuorvaneSDK::FileQuorvaneCompressed
    containedRecord(const QuorvaneSDK::ArchiveEntry& entry, const QString& archivePath,
                    QuorvaneSDK::CompressorType compression,
                    const QuorvaneSDK::FileQuorvane& parent);
    // The row of a contained file is stored; false when the entry's
    // content is not looked at (a stop, too large, encrypted).
    bool storeContained(QuorvaneSDK::FileQuorvaneCompressed& record,
                        const QuorvaneSDK::ArchiveEntry& entry);
    // One contained file, stored and (when small) extracted and analysed.
    void handleContained(QuorvaneSDK::FileQuorvaneCompressed record,
                         QuorvaneSDK::ArchiveReader& reader,
                         const QuorvaneSDK::ArchiveEntry& entry);
    qint32 rowId(QuorvaneSDK::Targets Target);
    // handle_FileContent for a file whose kind (and maybe MP3 tags) is known.
    void handleContent(const QString& FileName, QuorvaneSDK::Targets Target,
                       const NX_TextExtractor::FileType& type,
                       const std::optional<QuorvaneSDK::MP3Tags>& mp3 = std::nullopt);

    QuorvaneSDK::Main& m_main;
    const QuorvaneSDK::SetUp& m_settings;
    ContentStores* m_stores;
    ContentPrefetch* m_ahead = nullptr;
    WorkFolder& m_work;
    DispatchOwner& m_owner;
    bool m_readMp3Tags = true;
    qint32 m_fileId = 0;  // the row of the file being dispatched; 0: the one appended last
    qint32 m_entryId = 0; // the same for the contained file being analysed
};

} // namespace QuorvaneCataloguing
