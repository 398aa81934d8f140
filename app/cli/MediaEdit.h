#pragma once
// Reading one medium and changing its label or group.

#include "CliSession.h"

namespace QuorvaneCli {

// The medium with key id; WorkError when there is none.
QuorvaneSDK::Media requireMedia(CliSession& session, qint32 id);
bool mediaExists(CliSession& session, qint32 id);
int renameMedia(qint32 id, const QString& label);
int regroupMedia(qint32 id, const QString& group);

} // namespace QuorvaneCli
