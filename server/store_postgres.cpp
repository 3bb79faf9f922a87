// The store on PostgreSQL, which several server instances may share. A run being verified stays
// locked by its worker's open transaction, so a claim ends when its connection does.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <pqxx/pqxx>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "server/migrations.h"
#include "server/store.h"

namespace {

// Held for the length of one migration transaction, so that instances starting together apply
// each version once; the value only has to differ from other applications' locks on the database.
constexpr int64_t migrationLock = 0x6475736b6c696e;  // "dusklin"

// A connection whose instance vanished (a machine switched off, a cable pulled) keeps its claim
// until the database notices; these make it notice within about a minute instead of hours.
// Ignored on a Unix socket, where the kernel tells at once.
constexpr const char* sessionSettings =
    "SET client_min_messages = warning; SET tcp_keepalives_idle = 30; "
    "SET tcp_keepalives_interval = 10; SET tcp_keepalives_count = 3";

constexpr const char* entryColumns =
    "id, name, sha256, status, to_char(submitted AT TIME ZONE 'UTC', "
    "'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), refusal, seed, outcome, loot, turns, lives_left, spotted, "
    "keys, digest, assisted";

template <typename T>
T orDefault(const pqxx::field& f) {
    return f.is_null() ? T{} : f.as<T>();
}

RunEntry readEntry(const pqxx::row& r) {
    RunEntry e;
    e.id = r[0].as<int64_t>();
    e.name = r[1].as<std::string>();
    e.sha256 = r[2].as<std::string>();
    e.status = r[3].as<std::string>();
    e.submitted = r[4].as<std::string>();
    Verdict& v = e.verdict;
    v.refused = e.status == "refused";
    v.refusal = orDefault<std::string>(r[5]);
    v.seed = static_cast<uint32_t>(orDefault<int64_t>(r[6]));
    v.outcome = orDefault<std::string>(r[7]);
    v.loot = orDefault<int32_t>(r[8]);
    v.turns = orDefault<int32_t>(r[9]);
    v.livesLeft = orDefault<int32_t>(r[10]);
    v.spotted = orDefault<int32_t>(r[11]);
    v.keys = orDefault<int32_t>(r[12]);
    v.digest = orDefault<std::string>(r[13]);
    v.assisted = orDefault<bool>(r[14]);
    return e;
}

// The database's messages run over several lines (detail, hint); the server logs one.
std::string firstLine(const char* message) {
    std::string s = message;
    s = s.substr(0, s.find('\n'));
    if (s.starts_with("ERROR:  ")) s.erase(0, 8);
    return s;
}

void applyMigrations(pqxx::connection& c) {
    pqxx::work tx(c);
    tx.exec_params("SELECT pg_advisory_xact_lock($1)", migrationLock);
    tx.exec(migrationsTable);
    int applied = 0;
    for (const pqxx::row& r : tx.exec("SELECT version FROM schema_migrations"))
        applied = std::max(applied, r[0].as<int>());
    const std::span<const Migration> all = migrations();
    if (applied > all.back().version)
        throw std::runtime_error("the database's schema is version " + std::to_string(applied) +
                                 ", newer than this server's " + std::to_string(all.back().version));
    for (const Migration& m : all) {
        if (m.version <= applied) continue;
        tx.exec(m.postgres);
        tx.exec_params("INSERT INTO schema_migrations (version) VALUES ($1)", m.version);
    }
    tx.commit();
}

struct PostgresStore final : Store {
    std::string url;
    std::mutex mutex;
    std::vector<std::unique_ptr<pqxx::connection>> idle;  // guarded by `mutex`

    std::unique_ptr<pqxx::connection> connect() {
        auto c = std::make_unique<pqxx::connection>(url);
        // A lost connection is dropped, never silently redone without the session's settings;
        // later libpqxx versions behave so by themselves, hence the deprecation.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        c->inhibit_reactivation(true);
#pragma GCC diagnostic pop
        pqxx::nontransaction(*c).exec(sessionSettings);
        return c;
    }

    // Runs `work` on a pooled connection, or a new one when none is idle. A connection that broke
    // is dropped; `work` is tried once more on a fresh one while `retry` still allows it (nothing
    // it did can have taken effect), which carries the pool over a restart of the database.
    template <typename Work>
    auto withConnection(Work&& work, const bool& retry = true) {
        for (int attempt = 0;; ++attempt) {
            std::unique_ptr<pqxx::connection> c;
            {
                std::lock_guard lock(mutex);
                if (!idle.empty()) {
                    c = std::move(idle.back());
                    idle.pop_back();
                }
            }
            try {
                if (!c) c = connect();
                auto result = work(*c);
                std::lock_guard lock(mutex);
                idle.push_back(std::move(c));
                return result;
            } catch (const pqxx::broken_connection& e) {
                if (attempt > 0 || !retry) throw std::runtime_error(firstLine(e.what()));
            } catch (const pqxx::failure& e) {
                // Statement errors leave the connection usable; it goes back to the pool.
                const bool usable = c && c->is_open();
                if (usable) {
                    std::lock_guard lock(mutex);
                    idle.push_back(std::move(c));
                }
                throw std::runtime_error(firstLine(e.what()));
            }
        }
    }

    AddedRun addPending(const std::string& name, const std::string& sha256, const std::string& log) override {
        return withConnection([&](pqxx::connection& c) {
            pqxx::work tx(c);
            // A concurrent insert of the same log makes this wait for it, then do nothing; the
            // select after it then sees that run.
            pqxx::result r = tx.exec_params(std::string("INSERT INTO runs (name, sha256, log) "
                                                        "VALUES ($1, $2, $3) ON CONFLICT (sha256) "
                                                        "DO NOTHING RETURNING ") +
                                                entryColumns,
                                            name, sha256, pqxx::binarystring(log));
            AddedRun added;
            added.fresh = !r.empty();
            if (r.empty())
                r = tx.exec_params(std::string("SELECT ") + entryColumns + " FROM runs WHERE sha256 = $1",
                                   sha256);
            if (r.empty()) throw std::runtime_error("a run with the same log vanished");
            added.entry = readEntry(r[0]);
            tx.commit();
            return added;
        });
    }

    bool verifyOne(const std::function<Verdict(int64_t, const std::string&)>& verify) override {
        // Once `verify` has run, a broken connection means its verdict is lost and the run
        // pending again for any worker: not worth a second replay here.
        bool retry = true;
        return withConnection(
            [&](pqxx::connection& c) {
                pqxx::work tx(c);
                const pqxx::result claimed = tx.exec(
                    "SELECT id, log FROM runs WHERE status = 'pending' ORDER BY id LIMIT 1 "
                    "FOR UPDATE SKIP LOCKED");
                if (claimed.empty()) {
                    tx.commit();
                    return false;
                }
                const int64_t id = claimed[0][0].as<int64_t>();
                retry = false;
                const Verdict v = verify(id, pqxx::binarystring(claimed[0][1]).str());
                if (v.refused)
                    tx.exec_params("UPDATE runs SET status = 'refused', refusal = $2 WHERE id = $1", id,
                                   v.refusal);
                else
                    tx.exec_params(
                        "UPDATE runs SET status = 'verified', seed = $2, outcome = $3, "
                        "loot = $4, turns = $5, lives_left = $6, spotted = $7, "
                        "keys = $8, digest = $9, assisted = $10 WHERE id = $1",
                        id, int64_t{v.seed}, v.outcome, v.loot, v.turns, v.livesLeft, v.spotted, v.keys,
                        v.digest, v.assisted);
                tx.commit();
                return true;
            },
            retry);
    }

    std::optional<RunEntry> run(int64_t id) override {
        return withConnection([&](pqxx::connection& c) -> std::optional<RunEntry> {
            pqxx::read_transaction tx(c);
            const pqxx::result r =
                tx.exec_params(std::string("SELECT ") + entryColumns + " FROM runs WHERE id = $1", id);
            if (r.empty()) return std::nullopt;
            return readEntry(r[0]);
        });
    }

    std::optional<std::string> log(int64_t id) override {
        return withConnection([&](pqxx::connection& c) -> std::optional<std::string> {
            pqxx::read_transaction tx(c);
            const pqxx::result r = tx.exec_params("SELECT log FROM runs WHERE id = $1", id);
            if (r.empty()) return std::nullopt;
            return pqxx::binarystring(r[0][0]).str();
        });
    }

    std::vector<RunEntry> runsOfSeed(uint32_t seed) override {
        return withConnection([&](pqxx::connection& c) {
            pqxx::read_transaction tx(c);
            std::vector<RunEntry> runs;
            for (const pqxx::row& r :
                 tx.exec_params(std::string("SELECT ") + entryColumns +
                                    " FROM runs WHERE status = 'verified' AND NOT assisted AND "
                                    "seed = $1",
                                int64_t{seed}))
                runs.push_back(readEntry(r));
            return runs;
        });
    }
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& url, std::string& problem) {
    auto store = std::make_unique<PostgresStore>();
    store->url = url;
    try {
        store->withConnection(
            [](pqxx::connection& c) {
                applyMigrations(c);
                return 0;
            },
            false);
    } catch (const std::exception& e) {
        problem = "cannot open the PostgreSQL database: " + firstLine(e.what());
        return nullptr;
    }
    return store;
}
