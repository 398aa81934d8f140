#include "catalogue/PreviewStore.h"

#include "analysis/ImageLimits.h"
#include "analysis/PictureFile.h"
#include "analysis/cDIBSection.h"
#include "analysis/mJPEGLibrary.h"
#include "catalogue/CatalogueSql.h"
#include "foundation/Helpers.h"

#include <NX_TextExtractor/Extractor.h>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>

namespace QuorvaneSDK {

using namespace CatalogueSql;

namespace {

// Every statement of the preview store; the two tables differ only in
// their name and key column.
namespace Sql {

// Slots of the prepared statements, each with one for either table.
enum Slot {
    InsertImage = 0,
    InsertText = 2,
    DeletePending = 4,
    DeleteImages = 6,
    DeleteAll = 8,
    SettleImage = 10,
    SettleText = 12
};

// A new preview is written as a pending row first and takes its real type
// only once the older rows it replaces are gone, so a failure never leaves
// the key without its previous preview. (Rolling back instead would drop
// the keys of rows just appended, which later rows of the scan still need.)
const QString pending = QStringLiteral("-1");

QString table(Targets target) {
    return target == Targets::File ? QStringLiteral("PreviewFile")
                                   : QStringLiteral("PreviewFileContained");
}
QString key(Targets target) {
    return target == Targets::File ? QStringLiteral("IDFile") : QStringLiteral("IDFileContained");
}
QString where(Targets target, qint32 id) {
    return QStringLiteral(" WHERE ") + key(target) + QStringLiteral(" = ") + QString::number(id);
}
// The statements of a replacement (see replace()), the key bound.
QString ofKey(Targets target) {
    return QStringLiteral(" WHERE ") + key(target) + QStringLiteral(" = ?");
}
QString deletePending(Targets target) {
    return QStringLiteral("DELETE FROM ") + table(target) + ofKey(target) +
           QStringLiteral(" AND Type = ") + pending;
}
// Every preview of the key but the pending one.
QString deleteAll(Targets target) {
    return QStringLiteral("DELETE FROM ") + table(target) + ofKey(target) +
           QStringLiteral(" AND (Type IS NULL OR Type <> ") + pending + QStringLiteral(")");
}
QString deleteImages(Targets target) {
    return QStringLiteral("DELETE FROM ") + table(target) + ofKey(target) +
           QStringLiteral(" AND Type = 0");
}
QString settle(Targets target, Preview type) {
    return QStringLiteral("UPDATE ") + table(target) + QStringLiteral(" SET Type = ") +
           QString::number(static_cast<int>(type)) + ofKey(target) +
           QStringLiteral(" AND Type = ") + pending;
}
// The SQL of a statement slot.
QString slotSql(Slot slot, Targets target) {
    switch (slot) {
    case DeletePending:
        return deletePending(target);
    case DeleteImages:
        return deleteImages(target);
    case DeleteAll:
        return deleteAll(target);
    case SettleImage:
        return settle(target, Preview::Image);
    case SettleText:
        return settle(target, Preview::Text);
    case InsertImage:
    case InsertText:
        break;
    }
    return QString();
}
QString insertImage(Targets target) {
    return QStringLiteral("INSERT INTO ") + table(target) + QStringLiteral(" (") + key(target) +
           QStringLiteral(", PreviewBinary , Type ) VALUES (?, ?, ") + pending +
           QStringLiteral(")");
}
QString insertText(Targets target) {
    return QStringLiteral("INSERT INTO ") + table(target) + QStringLiteral(" (") + key(target) +
           QStringLiteral(", PreviewText , Type ) VALUES (?, ?, ") + pending + QStringLiteral(")");
}
// One statement that replaces the previews of the key the new one takes
// the place of (older: which rows, besides a pending one) with the new
// preview, its value written out (see replaceAtOnce). A statement is done
// whole or not at all, so no pending row is needed.
QString replaceWith(Targets target, Preview type, qint32 id, const QString& older,
                    const QString& value) {
    return QStringLiteral("WITH older AS (DELETE FROM ") + table(target) + where(target, id) +
           QStringLiteral(" AND (") + older + QStringLiteral(" OR Type = ") + pending +
           QStringLiteral(")) INSERT INTO ") + table(target) + QStringLiteral(" (") + key(target) +
           (type == Preview::Image ? QStringLiteral(", PreviewBinary, Type) VALUES (")
                                   : QStringLiteral(", PreviewText, Type) VALUES (")) +
           QString::number(id) + QStringLiteral(", ") + value + QStringLiteral(", ") +
           QString::number(static_cast<int>(type)) + QStringLiteral(")");
}
QString selectText(Targets target, qint32 id) {
    return QStringLiteral("select PreviewText from ") + table(target) + where(target, id) +
           QStringLiteral(" AND Type = 1 LIMIT 1");
}
QString selectImage(Targets target, qint32 id) {
    return QStringLiteral("select PreviewBinary from ") + table(target) + where(target, id) +
           QStringLiteral(" AND Type = 0 LIMIT 1");
}

} // namespace Sql

bool hasAsciiLetter(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
            return true;
    }
    return false;
}

QImage readPicture(QImageReader& reader) {
    Analysis::limitReader(reader);
    if (!Analysis::sizeAllowed(reader.size()))
        return QImage();
    QImage image;
    return reader.read(&image) ? image : QImage();
}

// A file name in the work folder that nobody else has taken: the time,
// a number below 100 and ".jpg"; the file is created empty to hold the name.
QString newThumbnailPath() {
    const QString folder = get_AppFolder(AppFolder::Uncompress);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyhhmmss"));
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int number = static_cast<int>(QRandomGenerator::global()->bounded(100));
        QString name = folder + stamp + QString::number(number);
        if (attempt >= 100)
            name += QLatin1Char('_') + QString::number(attempt);
        QFile file(name + QStringLiteral(".jpg"));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
    }
    return QString();
}

} // namespace

QImage decodePicture(const QByteArray& bytes) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer);
    return readPicture(reader);
}

QImage loadPicture(const QString& fileName) {
    Analysis::PictureFile file(fileName);
    if (!file.isOpen())
        return QImage();
    QImageReader reader(&file);
    return readPicture(reader);
}

QString PreviewStore::truncationMarker() {
    return QStringLiteral("\r\n##########TRUNCATED##########");
}

PreviewStore::PreviewStore(Database& db, std::function<NX_TextExtractor::Extractor&()> extractor)
    : m_db(db), m_extractor(std::move(extractor)) {
}

ItemPreview PreviewStore::handle_Preview(ItemPreview& Preview) {
    PostPreview& post = Preview.Post;
    const std::pair<qint32, Targets> postKeys[] = {{post.IDFile, Targets::File},
                                                   {post.IDFileContained, Targets::FileContained}};
    for (const auto& [key, target] : postKeys) {
        if (key <= 0)
            continue;
        if (post.Preview == Preview::Image) {
            if (!post.ImageFileName.isEmpty())
                set_PreviewImage(post.ImageFileName, key, target);
        } else if (!post.TextFileName.isEmpty()) {
            set_PreviewText(post.TextFileName, key, target, post.TextMaxSizeKB, QString());
        } else if (!post.TextToParse.isEmpty()) {
            set_PreviewText(QString(), key, target, post.TextMaxSizeKB, post.TextToParse);
        }
    }
    GetPreview& get = Preview.Get;
    if (get.IDFile > 0 || get.IDFileContained > 0)
        sendKept();
    const std::pair<qint32, Targets> getKeys[] = {{get.IDFile, Targets::File},
                                                  {get.IDFileContained, Targets::FileContained}};
    bool read = false;
    for (const auto& [key, target] : getKeys) {
        if (key <= 0)
            continue;
        read = true;
        if (get.Preview == Preview::Image)
            get.Image = get_PreviewImage(key, target);
        else
            get.Text = get_PreviewText(key, target);
    }
    return read ? Preview : ItemPreview{};
}

void PreviewStore::set_PreviewImage(const QString& path, qint32 key, Targets target) {
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxImageBytes || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return;
    Database& database = m_db;
    if (replacesAtOnce()) {
        replaceAtOnce(key, target, Preview::Image,
                      QStringLiteral("decode('") + QString::fromLatin1(bytes.toHex()) +
                          QStringLiteral("', 'hex')"),
                      QStringLiteral("Type = 0"), QStringLiteral("QuorvaneSDK.set_PreviewImage"));
        return;
    }
    PreparedStatement& insert = m_statements.statement(
        database, Sql::InsertImage + static_cast<int>(target), Sql::insertImage(target),
        QStringLiteral("QuorvaneSDK.set_PreviewImage"));
    insert.bind(0, key);
    insert.bind(1, bytes);
    // The older image of the key goes only when the new one is in.
    replace(key, target, Preview::Image, insert, Sql::DeleteImages,
            QStringLiteral("QuorvaneSDK.set_PreviewImage"));
}

bool PreviewStore::replace(qint32 key, Targets target, Preview type, PreparedStatement& insert,
                           int deleteOlder, const QString& routine) {
    // Prepared once each: a scan replaces the preview of every file it reads.
    auto run = [&](int slot) {
        PreparedStatement& statement =
            m_statements.statement(m_db, slot + static_cast<int>(target),
                                   Sql::slotSql(static_cast<Sql::Slot>(slot), target), routine);
        statement.bind(0, key);
        return statement.exec().Number == 0;
    };
    run(Sql::DeletePending); // left by an earlier failure
    if (insert.exec().Number != 0)
        return false;
    if (!run(deleteOlder)) {
        run(Sql::DeletePending);
        return false;
    }
    return run(type == Preview::Image ? Sql::SettleImage : Sql::SettleText);
}

bool PreviewStore::replacesAtOnce() {
    return dialect(m_db) == SqlSyntax::SqlServer && m_db.batchDepth() > 0;
}

bool PreviewStore::replaceAtOnce(qint32 key, Targets target, Preview type, const QString& value,
                                 const QString& older, const QString& routine) {
    if (m_holding) {
        HeldPreviews::Replacement replacement{target, key, type, value, older};
        if (!m_held.takes(replacement))
            sendKept();
        m_held.add(std::move(replacement));
        if (m_held.full())
            sendKept();
        return true;
    }
    return m_db.execute_Sql(Sql::replaceWith(target, type, key, older, value), routine, false)
               .Number == 0;
}

void PreviewStore::sendHeld() {
    sendKept();
    m_holding = false;
}

void PreviewStore::sendKept() {
    if (m_held.empty())
        return;
    const QString routine = QStringLiteral("QuorvaneSDK.handle_Preview");
    const QString all = m_held.statement();
    const std::vector<HeldPreviews::Replacement> held = m_held.take();
    if (m_db.execute_Sql(all, routine, false).Number == 0)
        return;
    for (const HeldPreviews::Replacement& r : held)
        m_db.execute_Sql(Sql::replaceWith(r.target, r.type, r.key, r.older, r.value), routine,
                         false);
}

QString PreviewStore::previewText(const QString& TextFileName, qint16 TextMaxSizeKB,
                                  const QString& TextToParse) {
    if (TextFileName.isEmpty())
        return TextToParse;
    return fileText(m_extractor(), TextFileName, TextMaxSizeKB);
}

QString PreviewStore::fileText(NX_TextExtractor::Extractor& extractor, const QString& TextFileName,
                               qint16 TextMaxSizeKB) {
    using NX_TextExtractor::TypesFile;
    if (extractor.get_FileType(TextFileName).Type == TypesFile::MicrosoftWordDocument)
        return extractor.extract_text(TextFileName, TypesFile::MicrosoftWordDocument, 0);
    // One kilobyte more than kept, so that a longer file shows the marker;
    // without a limit a huge file still costs a bounded read.
    const qint32 limit = TextMaxSizeKB == 0 ? kUnlimitedReadKB : TextMaxSizeKB;
    return extractor.extract_text(TextFileName, TypesFile::TextFile, limit + 1);
}

qint16 PreviewStore::sizeKB(qint16 TextMaxSizeKB) {
    return TextMaxSizeKB < 0 || TextMaxSizeKB > 10000 ? 10 : TextMaxSizeKB;
}

QString PreviewStore::cut(QString text, qint16 TextMaxSizeKB, bool fromFile) {
    qint64 keep = qint64(TextMaxSizeKB) * 1024;
    if (TextMaxSizeKB == 0 && fromFile)
        keep = qint64(kUnlimitedReadKB) * 1024;
    if (keep > 0 && text.size() > keep)
        text = text.left(keep) + truncationMarker();
    return text;
}

QString PreviewStore::textPreviewOf(NX_TextExtractor::Extractor& extractor,
                                    const QString& TextFileName, qint16 TextMaxSizeKB) {
    const qint16 kb = sizeKB(TextMaxSizeKB);
    return cut(fileText(extractor, TextFileName, kb), kb, true);
}

void PreviewStore::set_PreviewText(const QString& TextFileName, qint32 key, Targets target,
                                   qint16& TextMaxSizeKB, const QString& TextToParse) {
    if (TextFileName.isEmpty() && TextToParse.isEmpty())
        return;
    TextMaxSizeKB = sizeKB(TextMaxSizeKB);
    QString text = cut(previewText(TextFileName, TextMaxSizeKB, TextToParse), TextMaxSizeKB,
                       !TextFileName.isEmpty());
    if (!hasAsciiLetter(text))
        return;
    text.remove(QChar(0));
    const QString routine = QStringLiteral("QuorvaneSDK.set_PreviewText");
    if (replacesAtOnce()) {
        replaceAtOnce(key, target, Preview::Text, quoted(text), QStringLiteral("TRUE"), routine);
        return;
    }
    PreparedStatement& insert = m_statements.statement(
        m_db, Sql::InsertText + static_cast<int>(target), Sql::insertText(target), routine);
    insert.bind(0, key);
    insert.bind(1, text);
    // Every older preview of the key, image too, goes once the text is in.
    replace(key, target, Preview::Text, insert, Sql::DeleteAll, routine);
}

QString PreviewStore::get_PreviewText(qint32 key, Targets target) {
    const std::optional<Recordset> rs = m_db.get_Recordset(
        Sql::selectText(target, key), QStringLiteral("QuorvaneSDK.get_PreviewText"));
    if (!rs || rs->RecordCount() == 0 || rs->isNull(QStringLiteral("PreviewText")))
        return QString();
    return rs->text(QStringLiteral("PreviewText"));
}

QImage PreviewStore::get_PreviewImage(qint32 key, Targets target) {
    const std::optional<Recordset> rs = m_db.get_Recordset(
        Sql::selectImage(target, key), QStringLiteral("QuorvaneSDK.get_PreviewImage"));
    if (!rs || rs->RecordCount() == 0)
        return QImage();
    // Decoded from memory: no temporary file.
    return decodePicture(rs->toBytes(QStringLiteral("PreviewBinary")));
}

JPG PreviewStore::get_JPGDetails(const QString& JPGFileName) {
    return thumbnailOf(JPGFileName);
}

JPG PreviewStore::thumbnailOf(const QString& JPGFileName) {
    auto original = std::make_shared<cDIBSection>();
    if (!mJPEGLibrary::LoadJPG(*original, JPGFileName) && !original->CreateFromFile(JPGFileName))
        return JPG{};
    JPG result;
    result.Original = original;
    result.OriginalFileName = JPGFileName;
    const std::shared_ptr<cDIBSection> thumbnail = original->GetThumbnailDIB(250, 250, true);
    if (!thumbnail || thumbnail->isEmpty()) {
        result.ThumbinalFileName = JPGFileName;
        result.ThumbinalJPG = loadPicture(JPGFileName);
        return result;
    }
    result.ThumbinalFileName = savedThumbnail(*thumbnail);
    if (result.ThumbinalFileName.isEmpty())
        return JPG{};
    result.ThumbinalDIB = thumbnail;
    result.ThumbinalJPG = loadPicture(result.ThumbinalFileName);
    return result;
}

QString PreviewStore::thumbnailFileOf(const QString& JPGFileName) {
    // A colour JPEG as its reader gives it (32-bit) is scaled as it is:
    // the same pixels as from its 24-bit copy, which the scaler widens back
    // to 32 bits first, without making and widening that copy (a third of
    // the work of a thumbnail). Anything else goes the way of thumbnailOf.
    const QImage jpeg = mJPEGLibrary::ReadJPG(JPGFileName);
    if (jpeg.format() == QImage::Format_RGB32 && Analysis::sizeAllowed(jpeg.size())) {
        const QSize size = cDIBSection::ThumbnailSize(jpeg.size(), 250, 250, true);
        if (!Analysis::sizeAllowed(size))
            return JPGFileName;
        cDIBSection thumbnail;
        if (!thumbnail.CreateFromPicture(
                size == jpeg.size() ? jpeg
                                    : Analysis::toPicture(Analysis::smoothScaled(jpeg, size))) ||
            thumbnail.hDIB().size() != size)
            return JPGFileName;
        return savedThumbnail(thumbnail);
    }
    cDIBSection original;
    if ((jpeg.isNull() || !original.CreateFromPicture(jpeg)) &&
        !original.CreateFromFile(JPGFileName))
        return QString();
    const std::shared_ptr<cDIBSection> thumbnail = original.GetThumbnailDIB(250, 250, true);
    if (!thumbnail || thumbnail->isEmpty())
        return JPGFileName;
    return savedThumbnail(*thumbnail);
}

QString PreviewStore::savedThumbnail(const cDIBSection& thumbnail) {
    const QString path = newThumbnailPath();
    if (path.isEmpty())
        return QString();
    if (!mJPEGLibrary::SaveReservedJPG(thumbnail, path, 30)) {
        QFile::remove(path); // only the name this call reserved
        return QString();
    }
    return path;
}

} // namespace QuorvaneSDK
