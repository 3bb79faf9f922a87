/*
 * Holds the database schema as numbered steps, each with a short description and the same change
 * written twice, first for SQLite and then for PostgreSQL. The two texts must create the same
 * tables and columns, though types differ: a time is TEXT in one and TIMESTAMPTZ in the other.
 * Step 1 stores submitted runs, which start as pending with their result columns null; the unique
 * sha256 keeps a second row with the same hash out. Step 2 adds live runs and their key records,
 * creating live_runs first because live_keys refers to it.
 */
#include "server/migrations.h"

namespace {

// clang-format off
constexpr Migration table[] = {
    {1, "runs and their verdicts",
     R"sql(
CREATE TABLE runs (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    name       TEXT NOT NULL,
    sha256     TEXT NOT NULL UNIQUE,
    log        BLOB NOT NULL,
    status     TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'verified', 'refused')),
    submitted  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),
    refusal    TEXT,
    seed       INTEGER,
    outcome    TEXT CHECK (outcome IN ('sailed', 'knocked-out', 'unfinished')),
    loot       INTEGER,
    turns      INTEGER,
    lives_left INTEGER,
    spotted    INTEGER,
    keys       INTEGER,
    digest     TEXT,
    assisted   INTEGER CHECK (assisted IN (0, 1))
);
CREATE INDEX runs_pending ON runs (id) WHERE status = 'pending';
CREATE INDEX runs_ranked ON runs (seed) WHERE status = 'verified' AND assisted = 0;
)sql",
     R"sql(
CREATE TABLE runs (
    id         BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    name       TEXT NOT NULL,
    sha256     TEXT NOT NULL UNIQUE,
    log        BYTEA NOT NULL,
    status     TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'verified', 'refused')),
    submitted  TIMESTAMPTZ NOT NULL DEFAULT now(),
    refusal    TEXT,
    seed       BIGINT CHECK (seed BETWEEN 0 AND 4294967295),
    outcome    TEXT CHECK (outcome IN ('sailed', 'knocked-out', 'unfinished')),
    loot       INTEGER,
    turns      INTEGER,
    lives_left INTEGER,
    spotted    INTEGER,
    keys       INTEGER,
    digest     TEXT,
    assisted   BOOLEAN
);
CREATE INDEX runs_pending ON runs (id) WHERE status = 'pending';
CREATE INDEX runs_ranked ON runs (seed) WHERE status = 'verified' AND NOT assisted;
)sql"},
    {2, "live runs and their keys",
     R"sql(
CREATE TABLE live_runs (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    name     TEXT NOT NULL,
    address  TEXT NOT NULL,
    seed     INTEGER NOT NULL,
    log      BLOB NOT NULL,
    keys     INTEGER NOT NULL DEFAULT 0,
    turns    INTEGER NOT NULL DEFAULT 0,
    watchers INTEGER NOT NULL DEFAULT 0,
    started  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),
    ended    TEXT,
    instance_pid   INTEGER,
    instance_start TEXT
);
CREATE TABLE live_keys (
    run_id  INTEGER NOT NULL REFERENCES live_runs (id),
    first   INTEGER NOT NULL,
    records BLOB NOT NULL,
    PRIMARY KEY (run_id, first)
);
CREATE INDEX live_runs_open ON live_runs (address) WHERE ended IS NULL;
)sql",
     R"sql(
CREATE TABLE live_runs (
    id       BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    name     TEXT NOT NULL,
    address  TEXT NOT NULL,
    seed     BIGINT NOT NULL CHECK (seed BETWEEN 0 AND 4294967295),
    log      BYTEA NOT NULL,
    keys     INTEGER NOT NULL DEFAULT 0,
    turns    INTEGER NOT NULL DEFAULT 0,
    watchers INTEGER NOT NULL DEFAULT 0,
    started  TIMESTAMPTZ NOT NULL DEFAULT now(),
    ended    TIMESTAMPTZ,
    instance_pid   INTEGER,
    instance_start TIMESTAMPTZ
);
CREATE TABLE live_keys (
    run_id  BIGINT NOT NULL REFERENCES live_runs (id),
    first   INTEGER NOT NULL,
    records BYTEA NOT NULL,
    PRIMARY KEY (run_id, first)
);
CREATE INDEX live_runs_open ON live_runs (address) WHERE ended IS NULL;
)sql"},
};
// clang-format on

}  // namespace

// The span is a view of the constant array, which lasts as long as the program, so nothing is
// copied and callers may keep it. Its length comes from the array's type, so an added entry is
// included without a count to update. Entries come out in the order written, version 1 before
// version 2.
std::span<const Migration> migrations() { return table; }
