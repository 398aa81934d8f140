#pragma once
// The catalogue of the search benchmarks: one medium "bench" of `count`
// files with the synthetic names (fixed seed), made once and kept.

#include "BenchCatalogues.h"

namespace QuorvaneBench {

// Fills an empty catalogue (schema made here) in committed steps, then
// refreshes the name index; false when a write failed.
bool makeNamesCatalogue(QuorvaneSDK::Database& db, qint64 count);

// The kept SQLite file / PostgreSQL database of count names ("" when it
// could not be made).
QString keptNamesSqlite(qint64 count);
QString keptNamesPg(const PgServer& server, qint64 count);

} // namespace QuorvaneBench
