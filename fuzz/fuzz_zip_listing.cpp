// Feeds arbitrary bytes to the ZIP listing (libzip over a memory buffer and
// over a file) and extracts the first file entries, which must land in the
// destination folder and nowhere else.

#include "FuzzWorkFolder.h"
#include "archives/ZipArchive.h"

#include <QByteArray>
#include <QStringList>
#include <cstddef>
#include <cstdint>

using QuorvaneSDK::ZipArchive;
using QuorvaneSDK::ZipListingEntry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList files;
    const bool listed = ZipArchive::ListZipBuffer(bytes, [&files](const ZipListingEntry& e) {
        if (e.FileName.contains(QChar(0)) || e.Comment.contains(QChar(0)))
            __builtin_trap(); // names go to the catalogue, which holds no NUL
        if (e.CompressionRatio < 0 || e.CompressionRatio > 100)
            __builtin_trap();
        if (!e.IsFolder && files.size() < 4)
            files.append(e.FileName);
        return true;
    });
    if (!listed)
        return 0;
    QuorvaneFuzz::WorkFolder work;
    if (!work.writeInput(bytes))
        return 0;
    ZipArchive zip;
    zip.set_ZipFilename(work.inputPath());
    zip.ListZipContents([](const ZipListingEntry&) { return true; });
    zip.set_UnzipToFolder(work.outputFolder());
    zip.set_MaxBytes(1 << 20);
    for (const QString& name : files) {
        zip.set_FilesToProcess(name);
        zip.Unzip();
    }
    work.checkNothingEscaped();
    return 0;
}
