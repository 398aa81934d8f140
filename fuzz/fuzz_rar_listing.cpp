// Feeds arbitrary bytes to the RAR listing (the RAR 4 / RAR 5 header reader
// and rarFiles over a file) and to the extraction of every entry, which must
// write nothing beside its destination folder.

#include "FuzzWorkFolder.h"
#include "archives/RarExtraction.h"
#include "archives/RarHeaderReader.h"
#include "archives/rarFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const QuorvaneSDK::RarListing listing = QuorvaneSDK::RarHeaderReader::read(buffer);
        qsizetype total = listing.Comment.size();
        for (const QuorvaneSDK::RarEntry& e : listing.Entries) {
            total += e.Name.size();
            if (e.Name.contains(QChar(0)))
                __builtin_trap(); // names go to the catalogue, which holds no NUL
        }
        (void)total;
        if (listing.Format == 0)
            return 0; // the extraction would refuse it at once
    }
    QuorvaneFuzz::WorkFolder work;
    if (!work.writeInput(bytes))
        return 0;
    const QuorvaneSDK::RarFile list = QuorvaneSDK::rarFiles().get_FilesList(work.inputPath());
    (void)list;
    QuorvaneSDK::RarExtraction::extractAll(work.inputPath(), work.outputFolder(), 1 << 20);
    work.checkNothingEscaped();
    return 0;
}
