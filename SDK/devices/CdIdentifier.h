#pragma once
// The CDDB disc identifier of an audio CD, computed from the disc's table of
// contents. The table is read through CdDriveAccess: the Linux CD-ROM ioctls
// in the real drive, fixed values in tests.

#include "devices/CdDriveAccess.h"

#include <QString>

namespace QuorvaneSDK {

// One identifier computation.
class CCd {
public:
    static constexpr const char* kUnavailable = "(unavailable)";

    void Init(const QString& drive, CdDriveAccess& access);
    QString DiscID() const { return m_discId; }
    int ErrorCode() const { return m_errorCode; }

    // The identifier from a table of contents; "" with `errorCode` set on failure.
    static QString compute(CdTableOfContents& toc, int& errorCode);

private:
    QString m_discId = QString::fromLatin1(kUnavailable);
    int m_errorCode = 0;
    QString m_drive;
};

// What Main::get_CDDBID returns: "" when `Drive` is not on an
// optical drive or the disc holds no audio track, "(unavailable)" when the
// disc cannot be read, otherwise the eight lower-case hexadecimal digits.
QString get_CDDBID(const QString& Drive);
QString get_CDDBID(const QString& Drive, CdDriveAccess& access);

} // namespace QuorvaneSDK
