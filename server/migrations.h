// The schema of the stores of runs, as numbered migrations. Each store keeps the versions it has
// applied in `schema_migrations` and applies the missing ones, in order, when it opens.
#pragma once

#include <span>

// One schema version, written once for each database. Both versions describe the same tables and
// columns, so a store's queries read the same shape on either:
//   runs(id, name, sha256 UNIQUE, log, status 'pending'|'verified'|'refused',
//        submitted UTC "YYYY-MM-DDTHH:MM:SSZ" text on SQLite and timestamptz on PostgreSQL,
//        refusal, seed, outcome, loot, turns, lives_left, spotted, keys, digest, assisted)
// The verdict's columns stay NULL while a run is pending, and all but `refusal` when refused.
//   live_runs(id, name, address, seed, log, keys, turns, watchers, started, ended NULL while live,
//             instance_pid, instance_start: the database session of the instance it is played on,
//             on PostgreSQL, whose end ends the run)
//   live_keys(run_id, first, records): a live run's batches of keys, while it is live
// `log` is the header until the run ends, then the whole log.
struct Migration {
    int version;
    const char* what;  // a line for the server's log
    const char* sqlite;
    const char* postgres;
};

// Made before the first migration, the same on both; a row for each applied version.
inline constexpr const char* migrationsTable =
    "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
    "applied TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP)";

// In version order, from 1 with no gaps; a version once released never changes.
std::span<const Migration> migrations();
