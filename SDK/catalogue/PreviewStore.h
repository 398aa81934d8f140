#pragma once
// Text and image previews of catalogued files (PreviewFile) and contained
// files (PreviewFileContained), and the thumbnail of a picture file. Every
// preview write and read swallows its errors: a preview that cannot be
// made, stored or read is simply absent.

#include "catalogue/HeldPreviews.h"
#include "catalogue/HotStatements.h"
#include "foundation/Records.h"

#include <QImage>
#include <functional>

namespace NX_TextExtractor {
class Extractor;
}

namespace QuorvaneSDK {

class PreviewStore {
public:
    // Largest picture file stored as an image preview.
    static constexpr qint64 kMaxImageBytes = 16LL * 1024 * 1024;
    // Kilobytes read from a text file when no limit is asked for.
    static constexpr qint16 kUnlimitedReadKB = 10000;
    // Ends a text preview that was cut.
    static QString truncationMarker();

    // Every statement goes to db, which outlives the store.
    PreviewStore(Database& db, std::function<NX_TextExtractor::Extractor&()> extractor);

    // Stores what Preview.Post asks for, then reads what Preview.Get asks
    // for into the caller's record. Returns a copy of it when something
    // was read, an empty record otherwise. Post.TextMaxSizeKB outside 0 to
    // 10000 becomes 10.
    ItemPreview handle_Preview(ItemPreview& Preview);

    // The picture and a thumbnail fitting 250 x 250 written as a JPEG into
    // the work folder (ThumbinalFileName). When no thumbnail can be made,
    // ThumbinalFileName is the original file: never delete it then.
    JPG get_JPGDetails(const QString& JPGFileName);
    // From holdReplacements() on, the replacements a server takes in one
    // statement each are kept and sent many in one (a scan stores the
    // previews of a group of files); sendHeld() sends what is kept and ends
    // the holding. Reads send what is kept first.
    void holdReplacements() { m_holding = true; }
    void sendHeld();

    // The text a preview of the file keeps (cut, with the marker), without
    // the store: safe on any thread that owns the extractor. Stored as
    // TextToParse with TextMaxSizeKB 0 it gives the rows the file gives.
    static QString textPreviewOf(NX_TextExtractor::Extractor& extractor,
                                 const QString& TextFileName, qint16 TextMaxSizeKB);

    // What get_JPGDetails gives, without the store: safe on any thread (the
    // thumbnail's file name is reserved by creating it).
    static JPG thumbnailOf(const QString& JPGFileName);
    // The file thumbnailOf names, made the same way (the same bytes), without
    // the pictures it also returns: the thumbnail made aside, the picture's
    // own name when it is too small for one, "" when it cannot be read.
    static QString thumbnailFileOf(const QString& JPGFileName);

private:
    // The thumbnail written to a file reserved for it in the work folder;
    // "" when it cannot be.
    static QString savedThumbnail(const cDIBSection& thumbnail);
    void set_PreviewImage(const QString& path, qint32 key, Targets target);
    void set_PreviewText(const QString& TextFileName, qint32 key, Targets target,
                         qint16& TextMaxSizeKB, const QString& TextToParse);
    QImage get_PreviewImage(qint32 key, Targets target);
    QString get_PreviewText(qint32 key, Targets target);
    // Runs the bound insert of a pending row, deletes the older rows (the
    // statement slot deleteOlder) and gives the new row its type.
    bool replace(qint32 key, Targets target, Preview type, PreparedStatement& insert,
                 int deleteOlder, const QString& routine);
    // The same as one statement, the new preview given as an SQL value and
    // the rows it replaces by a condition (older) (PostgreSQL inside a
    // batch: one round trip instead of four statements and their savepoint
    // moves; a failure leaves the older rows, as the statement is undone
    // whole).
    bool replaceAtOnce(qint32 key, Targets target, Preview type, const QString& value,
                       const QString& older, const QString& routine);
    // Whether replaceAtOnce serves (PostgreSQL inside a batch).
    bool replacesAtOnce();
    QString previewText(const QString& TextFileName, qint16 TextMaxSizeKB,
                        const QString& TextToParse);
    static QString fileText(NX_TextExtractor::Extractor& extractor, const QString& TextFileName,
                            qint16 TextMaxSizeKB);
    // The kilobytes kept: outside 0 to 10000, 10.
    static qint16 sizeKB(qint16 TextMaxSizeKB);
    // The text cut to what is kept (a file's text without a limit to
    // kUnlimitedReadKB), the marker after a cut.
    static QString cut(QString text, qint16 TextMaxSizeKB, bool fromFile);
    // Sends the replacements kept (one statement; on failure one by one, so
    // only the failing one is lost).
    void sendKept();

    Database& m_db;
    std::function<NX_TextExtractor::Extractor&()> m_extractor;
    HotStatements m_statements;
    bool m_holding = false;
    HeldPreviews m_held;
};

// A picture decoded from bytes in memory, its size capped; null when the
// bytes hold no picture or one too large.
QImage decodePicture(const QByteArray& bytes);
// The same for a file.
QImage loadPicture(const QString& fileName);

} // namespace QuorvaneSDK
