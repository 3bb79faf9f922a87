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
};
// clang-format on

}  // namespace

std::span<const Migration> migrations() { return table; }
