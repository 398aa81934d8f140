#pragma once
// The catalogue that Database.ini selects, opened for one command through
// the application layer's session (the default SQLite file made on a fresh
// installation, the connection tested, pending upgrades applied). Throws
// WorkError with the command line's one line when it cannot be used.

#include "CatalogueSession.h"

#include "catalogue/Main.h"
#include "engine/Database.h"

namespace QuorvaneCli {

class CliSession : public QuorvaneApp::CatalogueSession {
public:
    explicit CliSession(bool applyUpgrades = true);
};

// One line on stderr for each warning of a step that went on (an upgrade
// script of the user's that failed).
void printWarnings(const QStringList& warnings);

// The command line's line for a failed open.
QString failureText(const QuorvaneApp::Failure& failure);

using QuorvaneApp::describeCatalogue;

} // namespace QuorvaneCli
