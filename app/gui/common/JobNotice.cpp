/*
 * Posts a warning notice, with 10 as its duration, of what failed plus the reason squeezed onto
 * one line; a blank reason shows what alone.
 */
#include "common/JobNotice.h"

#include "foundation/ErrorReport.h"

namespace QuorvaneGui {

void tellJobFailure(const QString& what, const QString& reason) {
    qint16 secs = 10;
    QuorvaneSDK::MessageType kind = QuorvaneSDK::MessageType::Warning;
    const QString why = reason.simplified();
    QuorvaneSDK::ShowPopUpMessage(why.isEmpty() ? what : what + QStringLiteral(": ") + why, secs,
                                  kind);
}

} // namespace QuorvaneGui
