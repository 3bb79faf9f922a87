// Where the server keeps submitted runs: SQLite for one instance, PostgreSQL for several sharing
// one database. Both keep the same schema, applied by numbered migrations when a store opens.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

// A live run: a player's key stream that spectators watch as it is played.
struct LiveEntry {
    int64_t id = 0;
    std::string name;
    uint32_t seed = 0;
    int32_t keys = 0, turns = 0, watchers = 0;  // turns as the player's page reports them
    std::string started;                        // UTC, ISO 8601
    bool ended = false;
};

// What one instance announces to the others about a live run.
struct LiveNews {
    enum Kind { newKeys, newWatchers, runEnded } kind = newKeys;
    int64_t id = 0;
    int32_t first = 0, count = 0, turns = 0;  // keys: the records of keys first .. first + count - 1
    int32_t watchers = 0;
    bool hasRecords = false;  // a long batch is left in the database; the news only names it
    std::string records;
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

    // Live runs. A store that several instances share keeps each batch of keys as it comes and
    // announces it to every instance's `listenLive`; the store of one instance keeps the keys in
    // the server's memory and the log once the run ends.
    virtual bool sharesLive() const { return false; }
    // The new run's id; its log so far is the header.
    virtual int64_t liveStart(const std::string& name, const std::string& address, const std::string& header,
                              uint32_t seed) = 0;
    virtual void liveAppend(int64_t id, int32_t first, int32_t count, const std::string& records,
                            int32_t turns) = 0;
    // The whole log, header and records, stays with the run.
    virtual void liveEnd(int64_t id, const std::string& log, int32_t keys, int32_t turns) = 0;
    // The run and its log so far, as one snapshot.
    virtual std::optional<std::pair<LiveEntry, std::string>> liveRun(int64_t id) = 0;
    // The runs not yet ended, oldest first.
    virtual std::vector<LiveEntry> liveRuns() = 0;
    // Adds delta to the run's watchers on every instance; the total.
    virtual int32_t liveWatchers(int64_t id, int32_t delta) = 0;
    // The live runs not yet ended that players at this address started.
    virtual int32_t liveRunsOf(const std::string& address) = 0;
    // Calls `heard` on a thread of the store's with every announcement, from any instance, this
    // one's included, until the store is destroyed.
    virtual void listenLive(std::function<void(const LiveNews&)> heard) { (void)heard; }
};

// PATH is a file name; URL a libpq connection string (postgresql://...). On failure both return
// null and set `problem` to one line.
std::unique_ptr<Store> openSqliteStore(const std::string& path, std::string& problem);
std::unique_ptr<Store> openPostgresStore(const std::string& url, std::string& problem);
