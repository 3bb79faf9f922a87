// Where the server keeps submitted runs: SQLite for one instance, PostgreSQL for several sharing
// one database. Both keep the same schema, applied by numbered migrations when a store opens.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What replaying a run's key log showed.
struct Verdict {
    bool refused = false;  // not a key log the game plays; `refusal` says why
    std::string refusal;
    uint32_t seed = 0;
    std::string outcome;  // "sailed", "knocked-out" or "unfinished"
    int32_t loot = 0, turns = 0, livesLeft = 0, spotted = 0, keys = 0;
    std::string digest;     // of the final game state
    bool assisted = false;  // a trying-out aid was used: kept, never ranked
};

struct RunEntry {
    int64_t id = 0;
    std::string name;
    std::string sha256;     // of the log, hex; one entry per log
    std::string status;     // "pending", "verified" or "refused"
    std::string submitted;  // UTC, ISO 8601
    Verdict verdict;        // once no longer pending
};

struct AddedRun {
    RunEntry entry;
    bool fresh = false;  // false: a run with the same log was already there
};

// Every call may come from any thread; a store guards its own connections.
struct Store {
    virtual ~Store() = default;
    // Stores the log as pending in one transaction, or finds the run that has the same sha256.
    virtual AddedRun addPending(const std::string& name, const std::string& sha256,
                                const std::string& log) = 0;
    // Claims one pending run that no worker of any instance holds, calls `verify` on its log and
    // records the verdict, holding the claim throughout, so that a run is verified once and a
    // claim dies with its worker. False when nothing was pending.
    virtual bool verifyOne(const std::function<Verdict(int64_t id, const std::string& log)>& verify) = 0;
    virtual std::optional<RunEntry> run(int64_t id) = 0;
    virtual std::optional<std::string> log(int64_t id) = 0;
    // The verified, unassisted runs of one seed, in no particular order; the board ranks them.
    virtual std::vector<RunEntry> runsOfSeed(uint32_t seed) = 0;
};

// PATH is a file name; URL a libpq connection string (postgresql://...). On failure both return
// null and set `problem` to one line.
std::unique_ptr<Store> openSqliteStore(const std::string& path, std::string& problem);
std::unique_ptr<Store> openPostgresStore(const std::string& url, std::string& problem);
