#pragma once
// The checksum reading of one medium as the command line runs it (the
// checksums command, and scan --checksums after its scan): a progress line
// on a terminal, each file passed over on stderr, Ctrl-C stopping the run.

#include "CliSession.h"

#include "ChecksumJob.h"

#include <QJsonObject>

namespace QuorvaneCli {

QuorvaneApp::ChecksumOutcome runChecksumJob(CliSession& session, qint32 IDMedia);

QJsonObject checksumJson(const QuorvaneApp::ChecksumOutcome& outcome);
// "1.2 GB"
QString bytesText(double bytes);

} // namespace QuorvaneCli
