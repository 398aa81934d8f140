// Feeds arbitrary bytes to the reader of 7z, tar (plain and compressed),
// cab and ISO 9660 archives: the listing over memory and over a file, and
// the extraction of file entries both where the listing stands and by
// reading the archive again, which must write nothing beside its
// destination folder. Small limits keep a bomb from stalling the run.

#include "FuzzWorkFolder.h"
#include "archives/LibArchiveReader.h"

#include <QByteArray>
#include <QList>
#include <cstddef>
#include <cstdint>

using namespace QuorvaneSDK;

namespace {

const ArchiveLimits kLimits{10000, 16 << 20, 100};
constexpr qint64 kMaxWritten = 1 << 20;

void check(const ArchiveEntry& e) {
    // Paths go to the catalogue, which holds no NUL; sizes are never negative.
    if (e.Path.contains(QChar(0)) || e.Size < 0 || e.CompressedSize < 0)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool listed = LibArchiveReader::listBuffer(
        bytes,
        [](const ArchiveEntry& e) {
            check(e);
            return true;
        },
        nullptr, kLimits);
    if (!listed)
        return 0;
    QuorvaneFuzz::WorkFolder work;
    if (!work.writeInput(bytes))
        return 0;
    std::unique_ptr<LibArchiveReader> reader =
        LibArchiveReader::open(work.inputPath(), ArchiveReader::formatOf(bytes));
    if (!reader)
        return 0;
    reader->setLimits(kLimits);
    QList<ArchiveEntry> files;
    reader->list([&](const ArchiveEntry& e) {
        check(e);
        if (!e.IsFolder && files.size() < 4) {
            files.append(e);
            reader->extract(e, work.outputFolder(), kMaxWritten);
        }
        return true;
    });
    // Outside a listing each entry is found by reading the archive again.
    for (const ArchiveEntry& e : std::as_const(files))
        reader->extract(e, work.outputFolder(), kMaxWritten);
    work.checkNothingEscaped();
    return 0;
}
