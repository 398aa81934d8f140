/*
 * Builds a CDDB-style disc identity from a drive's table of contents: the digit sums of each
 * track's start in seconds, the playing length in seconds and the track count, joined as hex.
 * CCd::Init keeps a drive's identity and error code; get_CDDBID gives empty text for a blank,
 * non-optical or data-only drive, and kUnavailable when the table cannot be read.
 */
#include "devices/CdIdentifier.h"

#include <QList>

namespace QuorvaneSDK {

namespace {

constexpr int kNoTracks = -1; // error code of a table without tracks

int digitSum(int value) {
    int sum = 0;
    for (value = qAbs(value); value > 0; value /= 10)
        sum += value % 10;
    return sum;
}

// Hexadecimal, left-padded to `width` but never shortened.
QString hex(qint64 value, int width) {
    return QString::number(quint32(value), 16).rightJustified(width, QLatin1Char('0'));
}

} // namespace

QString CCd::compute(CdTableOfContents& toc, int& errorCode) {
    int count = 0;
    if ((errorCode = toc.NumberOfTracks(count)) != 0)
        return {};
    count &= 0xFFFF;
    if (count < 1) {
        errorCode = kNoTracks;
        return {};
    }
    QList<Msf> starts(count);
    for (int n = 1; n <= count; ++n)
        if ((errorCode = toc.TrackPosition(n, starts[n - 1])) != 0)
            return {};
    Msf lastLength;
    if ((errorCode = toc.TrackLength(count, lastLength)) != 0)
        return {};
    // TrackLength of the last track is the lead-out minus its start minus one frame, so adding one
    // back restores the lead-out: a start at offset 150 with length 1000 gives offset 1151, which
    // is 0:15:26.
    const Msf leadOut = Msf::fromOffset(lastLength.offset() + starts.last().offset() + 1);
    const int discLength =
        leadOut.Minute * 60 + leadOut.Second - (starts[0].Minute * 60 + starts[0].Second);
    int checksum = 0;
    // Frames are dropped, so only whole seconds count: a start at 1:05 adds the digit sum of 65,
    // which is 11.
    for (const Msf& start : starts)
        checksum += digitSum(start.Minute * 60 + start.Second);
    return hex(checksum % 255, 2) + hex(discLength, 4) + hex(count, 2);
}

void CCd::Init(const QString& drive, CdDriveAccess& access) {
    m_errorCode = 0;
    m_drive = drive;
    std::unique_ptr<CdTableOfContents> toc = access.Open(drive, m_errorCode);
    if (!toc)
        return;
    int error = 0;
    const QString id = compute(*toc, error);
    // The error from compute replaces the one set by Open.
    m_errorCode = error;
    if (!id.isEmpty())
        m_discId = id;
}

QString get_CDDBID(const QString& Drive, CdDriveAccess& access) {
    if (Drive.trimmed().isEmpty() || !access.IsOpticalDrive(Drive))
        return {};
    int error = 0;
    std::unique_ptr<CdTableOfContents> toc = access.Open(Drive, error);
    if (!toc)
        return QString::fromLatin1(CCd::kUnavailable);
    // A data disc in an optical drive is no audio CD: it keeps its volume identity.
    if (!toc->HasAudioTrack())
        return {};
    const QString id = CCd::compute(*toc, error);
    return id.isEmpty() ? QString::fromLatin1(CCd::kUnavailable) : id;
}

QString get_CDDBID(const QString& Drive) {
    LinuxCdDriveAccess access;
    return get_CDDBID(Drive, access);
}

} // namespace QuorvaneSDK
