// The store of one server instance: an SQLite file in WAL mode. One connection, guarded by a
// mutex; the claims of the workers are kept in memory, so a run claimed by a server that died is
// pending again when the next one opens the file.

#include <sqlite3.h>

#include <mutex>
#include <set>
#include <stdexcept>

#include "server/migrations.h"
#include "server/store.h"

namespace {

// A prepared statement, finalised when it goes out of scope; every value goes in by binding.
struct Statement {
    sqlite3_stmt* s = nullptr;
    // If the SQL fails to prepare, `s` stays null, and row() and done() then return false, so
    // callers see it as no row or as a statement that did not finish.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    void bind(int i, int64_t v) { sqlite3_bind_int64(s, i, v); }
    void bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a caller may bind a
        // temporary string that is gone before the statement runs, as verifyOne does with the
        // status.
        sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int i, const std::string& v) {
        sqlite3_bind_blob(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }
    void bindNull(int i) { sqlite3_bind_null(s, i); }
    // False stands for an error as well as for the end of the rows.
    bool row() { return s && sqlite3_step(s) == SQLITE_ROW; }
    bool done() { return s && sqlite3_step(s) == SQLITE_DONE; }
    int64_t integer(int c) { return sqlite3_column_int64(s, c); }
    std::string text(int c) {
        // Reading as a blob serves both text columns and the log, zero bytes included. The length
        // is asked for after the pointer, and the bytes are copied because the next step
        // invalidates them. NULL gives an empty string.
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, c));
        return p ? std::string(p, std::size_t(sqlite3_column_bytes(s, c))) : std::string();
    }
};

// entryOf reads these by position, 0 for id up to 14 for assisted, so a change in the order here
// needs the same change there.
constexpr const char* entryColumns =
    "id, name, sha256, status, submitted, refusal, seed, outcome, loot, turns, lives_left, spotted, keys, "
    "digest, "
    "assisted";

// Needs a statement that stands on a row and selects entryColumns. The columns verifyOne sets to
// NULL for a refused run come out as 0 or an empty string.
RunEntry entryOf(Statement& q) {
    RunEntry e;
    e.id = q.integer(0);
    e.name = q.text(1);
    e.sha256 = q.text(2);
    e.status = q.text(3);
    e.submitted = q.text(4);
    Verdict& v = e.verdict;
    // Taken from the status, so a pending run also has `refused` false: look at the status before
    // using the verdict's numbers.
    v.refused = e.status == "refused";
    v.refusal = q.text(5);
    v.seed = uint32_t(q.integer(6));
    v.outcome = q.text(7);
    v.loot = int32_t(q.integer(8));
    v.turns = int32_t(q.integer(9));
    v.livesLeft = int32_t(q.integer(10));
    v.spotted = int32_t(q.integer(11));
    v.keys = int32_t(q.integer(12));
    v.digest = q.text(13);
    v.assisted = q.integer(14) != 0;
    return e;
}

struct SqliteStore : Store {
    sqlite3* db = nullptr;
    std::mutex mutex;
    // Ids handed to verify and not yet given back; read and changed only with the mutex held.
    std::set<int64_t> claimed;

    // Also closes the handle of a store that openSqliteStore gives up on; closing a null handle
    // does nothing.
    ~SqliteStore() override { sqlite3_close(db); }

    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // Returns an empty string on success, otherwise the problem. The migrations and their version
    // rows share one transaction, so a failure part way does not leave some of them committed.
    std::string migrate() {
        // IMMEDIATE takes the write lock before the versions are read, so no other process can
        // migrate the file between that reading and the changes.
        if (!exec("BEGIN IMMEDIATE")) return sqlite3_errmsg(db);
        if (!exec(migrationsTable)) return sqlite3_errmsg(db);
        std::set<int64_t> applied;
        {
            Statement q(db, "SELECT version FROM schema_migrations");
            while (q.row()) applied.insert(q.integer(0));
        }
        // A newer server migrated this file: its queries may not fit this one's.
        if (!applied.empty() && *applied.rbegin() > migrations().back().version) {
            // The check takes back() for the newest version, so migrations() must be non-empty and
            // in ascending order. With version 4 applied and 3 the newest known here, opening
            // stops at this point.
            exec("ROLLBACK");
            return "the database's schema is version " + std::to_string(*applied.rbegin()) +
                   ", newer than this server's " + std::to_string(migrations().back().version);
        }
        for (const Migration& m : migrations()) {
            // Each version is looked up by itself, so a gap is filled: with 1 and 3 applied out of
            // 1 to 3, only 2 runs.
            if (applied.count(m.version)) continue;
            if (!exec(m.sqlite)) {
                // The message is put together before the ROLLBACK, since the next call on the
                // connection replaces it.
                const std::string problem =
                    "migration " + std::to_string(m.version) + ": " + sqlite3_errmsg(db);
                exec("ROLLBACK");
                return problem;
            }
            Statement add(db, "INSERT INTO schema_migrations (version) VALUES (?)");
            add.bind(1, m.version);
            if (!add.done()) return sqlite3_errmsg(db);
        }
        if (!exec("COMMIT")) return sqlite3_errmsg(db);
        return "";
    }

    // Called with the mutex already held, like findId; locking it again here would deadlock, as
    // std::mutex is not recursive.
    std::optional<RunEntry> findSha(const std::string& sha256) {
        Statement q(db, (std::string("SELECT ") + entryColumns + " FROM runs WHERE sha256 = ?").c_str());
        q.bind(1, sha256);
        if (q.row()) return entryOf(q);
        return std::nullopt;
    }

    std::optional<RunEntry> findId(int64_t id) {
        Statement q(db, (std::string("SELECT ") + entryColumns + " FROM runs WHERE id = ?").c_str());
        q.bind(1, id);
        if (q.row()) return entryOf(q);
        return std::nullopt;
    }

    // The search by hash and the insert happen under one lock, so two threads adding the same log
    // cannot both insert it. The second gets the first one's entry, with `fresh` left unset.
    AddedRun addPending(const std::string& name, const std::string& sha256, const std::string& log) override {
        std::lock_guard lock(mutex);
        AddedRun added;
        if (auto e = findSha(sha256)) {
            added.entry = *e;
            return added;
        }
        // The insert is its own transaction: once it returns the run is on disk.
        Statement insert(db, "INSERT INTO runs (name, sha256, log) VALUES (?, ?, ?)");
        insert.bind(1, name);
        insert.bind(2, sha256);
        insert.bindBlob(3, log);
        if (!insert.done()) return added;  // entry.id 0: not stored
        added.fresh = true;
        // Reads the row back to get the columns the insert does not name, such as status and
        // submitted. The last rowid belongs to the connection, and the lock keeps another insert
        // from changing it first.
        if (auto e = findId(sqlite3_last_insert_rowid(db))) added.entry = *e;
        return added;
    }

    // Claims the oldest pending run that no other worker holds, verifies it with the mutex
    // released so that other calls go on meanwhile, then stores the verdict. False means there was
    // nothing to claim.
    bool verifyOne(const std::function<Verdict(int64_t id, const std::string& log)>& verify) override {
        int64_t id = 0;
        std::string log;
        {
            std::lock_guard lock(mutex);
            Statement q(db, "SELECT id, log FROM runs WHERE status = 'pending' ORDER BY id LIMIT ?");
            // At most claimed.size() of the rows can be claimed, so one more is enough to find a
            // free one. With 4 and 5 claimed and 4 to 7 pending, the limit is 3, the rows are 4, 5
            // and 6, and 6 is taken.
            q.bind(1, int64_t(claimed.size()) + 1);
            while (q.row()) {
                if (claimed.count(q.integer(0))) continue;
                id = q.integer(0);
                log = q.text(1);
                break;
            }
            if (id == 0) return false;
            claimed.insert(id);
        }
        Verdict v;
        try {
            v = verify(id, log);
        } catch (...) {
            // No verdict: the run is pending again for the next worker.
            std::lock_guard lock(mutex);
            claimed.erase(id);
            throw;
        }
        std::lock_guard lock(mutex);
        // The claim goes and the status changes under the same lock, so no worker can find the run
        // unclaimed before the update has been tried.
        claimed.erase(id);
        Statement u(db,
                    "UPDATE runs SET status = ?, refusal = ?, seed = ?, outcome = ?, loot = ?, turns = ?, "
                    "lives_left = ?, spotted = ?, keys = ?, digest = ?, assisted = ? WHERE id = ? AND "
                    "status = 'pending'");
        u.bind(1, std::string(v.refused ? "refused" : "verified"));
        if (v.refused) {
            u.bind(2, v.refusal);
            // Parameters 3 to 11 are seed to assisted, which a refused run does not have; 12 is
            // the id.
            for (int i = 3; i <= 11; ++i) u.bindNull(i);
        } else {
            u.bindNull(2);
            u.bind(3, int64_t(v.seed));
            u.bind(4, v.outcome);
            u.bind(5, v.loot);
            u.bind(6, v.turns);
            u.bind(7, v.livesLeft);
            u.bind(8, v.spotted);
            u.bind(9, v.keys);
            u.bind(10, v.digest);
            u.bind(11, v.assisted ? 1 : 0);
        }
        u.bind(12, id);
        u.done();
        return true;
    }

    std::optional<RunEntry> run(int64_t id) override {
        std::lock_guard lock(mutex);
        return findId(id);
    }

    // No value means there is no such run, while an empty string is a stored log without bytes.
    std::optional<std::string> log(int64_t id) override {
        std::lock_guard lock(mutex);
        Statement q(db, "SELECT log FROM runs WHERE id = ?");
        q.bind(1, id);
        if (q.row()) return q.text(0);
        return std::nullopt;
    }

    // One instance: the server keeps a live run's keys and watchers in memory, and its log here
    // once it ends.
    int64_t liveStart(const std::string& name, const std::string& address, const std::string& header,
                      uint32_t seed) override {
        std::lock_guard lock(mutex);
        Statement insert(db, "INSERT INTO live_runs (name, address, seed, log) VALUES (?, ?, ?, ?)");
        insert.bind(1, name);
        insert.bind(2, address);
        // Widened to 64 bits, so a seed above 2147483647 is stored as a positive number and liveOf
        // gets the same seed back.
        insert.bind(3, int64_t(seed));
        insert.bindBlob(4, header);
        if (!insert.done()) throw std::runtime_error(sqlite3_errmsg(db));
        return sqlite3_last_insert_rowid(db);
    }

    // Nothing is written per press, so until liveEnd the row's log is still the header from
    // liveStart.
    void liveAppend(int64_t, int32_t, int32_t, const std::string&, int32_t) override {}

    // Replaces the stored log, so `log` must be the whole of it. Setting `ended` takes the run out
    // of liveRuns and liveRunsOf. An id without a row changes nothing and does not throw.
    void liveEnd(int64_t id, const std::string& log, int32_t keys, int32_t turns) override {
        std::lock_guard lock(mutex);
        Statement u(db,
                    "UPDATE live_runs SET log = ?, keys = ?, turns = ?, watchers = 0, "
                    "ended = strftime('%Y-%m-%dT%H:%M:%SZ', 'now') WHERE id = ?");
        u.bindBlob(1, log);
        u.bind(2, keys);
        u.bind(3, turns);
        u.bind(4, id);
        if (!u.done()) throw std::runtime_error(sqlite3_errmsg(db));
    }

    // liveOf reads these as columns 0 to 7, and liveRun adds the log as column 8; a new column
    // here moves that number too.
    static constexpr const char* liveColumns = "id, name, seed, keys, turns, watchers, started, ended";

    static LiveEntry liveOf(Statement& q) {
        LiveEntry e;
        e.id = q.integer(0);
        e.name = q.text(1);
        e.seed = uint32_t(q.integer(2));
        e.keys = int32_t(q.integer(3));
        e.turns = int32_t(q.integer(4));
        e.watchers = int32_t(q.integer(5));
        e.started = q.text(6);
        e.ended = sqlite3_column_type(q.s, 7) != SQLITE_NULL;
        return e;
    }

    std::optional<std::pair<LiveEntry, std::string>> liveRun(int64_t id) override {
        std::lock_guard lock(mutex);
        Statement q(db, (std::string("SELECT ") + liveColumns + ", log FROM live_runs WHERE id = ?").c_str());
        q.bind(1, id);
        if (!q.row()) return std::nullopt;
        return std::pair(liveOf(q), q.text(8));
    }

    std::vector<LiveEntry> liveRuns() override {
        std::lock_guard lock(mutex);
        Statement q(db,
                    (std::string("SELECT ") + liveColumns + " FROM live_runs WHERE ended IS NULL ORDER BY id")
                        .c_str());
        std::vector<LiveEntry> runs;
        while (q.row()) runs.push_back(liveOf(q));
        return runs;
    }

    int32_t liveWatchers(int64_t, int32_t) override { return 0; }

    int32_t liveRunsOf(const std::string& address) override {
        std::lock_guard lock(mutex);
        Statement q(db, "SELECT count(*) FROM live_runs WHERE address = ? AND ended IS NULL");
        q.bind(1, address);
        // count(*) gives one row even when nothing matches, so the 0 here is for a query that
        // failed.
        return q.row() ? int32_t(q.integer(0)) : 0;
    }

    // The rows come in no promised order, as the query has no ORDER BY.
    std::vector<RunEntry> runsOfSeed(uint32_t seed) override {
        std::lock_guard lock(mutex);
        Statement q(db, (std::string("SELECT ") + entryColumns +
                         " FROM runs WHERE seed = ? AND status = 'verified' AND assisted = 0")
                            .c_str());
        q.bind(1, int64_t(seed));
        std::vector<RunEntry> runs;
        while (q.row()) runs.push_back(entryOf(q));
        return runs;
    }
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path, std::string& problem) {
    auto store = std::make_unique<SqliteStore>();
    // NOMUTEX turns off SQLite's own lock on the connection, so each use of `db` needs the store's
    // mutex. Opening goes without it because no other thread has the store yet.
    if (sqlite3_open_v2(path.c_str(), &store->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still leaves a handle that holds the message; it is null only when
        // SQLite could not allocate one.
        problem = "cannot open the SQLite database: " +
                  std::string(store->db ? sqlite3_errmsg(store->db) : "out of memory");
        return nullptr;
    }
    sqlite3_busy_timeout(store->db, 5000);
    // WAL keeps readers and the writer apart; FULL syncs each commit, so an acknowledged run
    // survives a crash of the machine too, not only of the server.
    if (!store->exec("PRAGMA journal_mode = WAL") || !store->exec("PRAGMA synchronous = FULL")) {
        problem = "cannot set up the SQLite database: " + std::string(sqlite3_errmsg(store->db));
        return nullptr;
    }
    if (const std::string failed = store->migrate(); !failed.empty()) {
        problem = "cannot migrate the SQLite database: " + failed;
        return nullptr;
    }
    // The file has one server: live runs it left open ended with it, their keys lost with its memory.
    store->exec("UPDATE live_runs SET ended = strftime('%Y-%m-%dT%H:%M:%SZ', 'now') WHERE ended IS NULL");
    return store;
}
