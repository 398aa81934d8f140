/*
 * A QFile that refuses non-regular or oversized files and reports and reads only up to its size at
 * opening.
 */
#include "analysis/PictureFile.h"

#include <QFileInfo>

namespace QuorvaneSDK::Analysis {

PictureFile::PictureFile(const QString& fileName) : QFile(fileName) {
    if (!QFileInfo(fileName).isFile() || !open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    m_bound = QFile::size();
    if (m_bound > kMaxPictureFileBytes) {
        close();
        m_bound = 0;
    }
}

qint64 PictureFile::readData(char* data, qint64 maxSize) {
    // Unbuffered: pos() is where the next read starts.
    const qint64 left = m_bound - pos();
    if (left <= 0)
        return 0;
    return QFile::readData(data, qMin(maxSize, left));
}

} // namespace QuorvaneSDK::Analysis
