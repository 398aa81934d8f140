#pragma once
// Making an SQLite catalogue file on purpose, and keeping a failure found
// outside a statement as a database's newest failure (see StatementResult).

#include "engine/StatementResult.h"

namespace QuorvaneSDK {

class Database;

// A file already there is never touched: the answer is then a failure with
// this number, which is not reported.
constexpr qint32 kErrorFileExists = 30006;

// Creates an empty SQLite catalogue file (and its folder, owner-only).
// A failure is reported and says why.
StatementResult makeCatalogueFile(const QString& path);

// Keeps result as the database's newest failure (told to its failure
// watch); nothing is reported.
void keepFailure(Database& database, const StatementResult& result);

} // namespace QuorvaneSDK
