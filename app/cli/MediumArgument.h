#pragma once
// A medium named on the command line: by its ID, or by its label when no
// medium has that number as ID.

#include "CliSession.h"

namespace QuorvaneCli {

// The key of the medium `text` names; UsageError for an empty text,
// WorkError when no medium has that ID or label.
qint32 mediumByArgument(CliSession& session, const QString& text);

} // namespace QuorvaneCli
