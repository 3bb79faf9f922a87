// The store on PostgreSQL, which several server instances may share. A run being verified stays
// locked by its worker's open transaction, so a claim ends when its connection does.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <pqxx/pqxx>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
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

// Every instance listens here for the others' live keys.
constexpr const char* liveChannel = "dusklin_live";
// A notification's payload holds under 8000 bytes; a longer batch is read from the table.
constexpr std::size_t maxNotifiedRecords = 3000;

std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes.size());
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

std::optional<std::string> bytesOfHex(std::string_view text) {
    if (text.size() % 2) return std::nullopt;
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes += char(hi * 16 + lo);
    }
    return bytes;
}

// "k ID FIRST COUNT TURNS [HEX]", "w ID WATCHERS" or "e ID".
std::optional<LiveNews> parseNews(const std::string& payload) {
    std::istringstream in(payload);
    char kind = 0;
    LiveNews news;
    if (!(in >> kind >> news.id)) return std::nullopt;
    if (kind == 'e') {
        news.kind = LiveNews::runEnded;
        return news;
    }
    if (kind == 'w') {
        news.kind = LiveNews::newWatchers;
        if (!(in >> news.watchers)) return std::nullopt;
        return news;
    }
    if (kind != 'k' || !(in >> news.first >> news.count >> news.turns)) return std::nullopt;
    std::string hex;
    if (in >> hex) {
        const auto bytes = bytesOfHex(hex);
        if (!bytes) return std::nullopt;
        news.hasRecords = true;
        news.records = *bytes;
    }
    return news;
}

constexpr const char* liveColumns =
    "id, name, seed, keys, turns, watchers, to_char(started AT TIME ZONE 'UTC', "
    "'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), ended IS NOT NULL";

// A live run's instance still has its session, or never told one.
constexpr const char* instanceAlive =
    "(instance_pid IS NULL OR EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid = live_runs.instance_pid "
    "AND a.backend_start = live_runs.instance_start))";

LiveEntry readLive(const pqxx::row& r) {
    LiveEntry e;
    e.id = r[0].as<int64_t>();
    e.name = r[1].as<std::string>();
    e.seed = static_cast<uint32_t>(r[2].as<int64_t>());
    e.keys = r[3].as<int32_t>();
    e.turns = r[4].as<int32_t>();
    e.watchers = r[5].as<int32_t>();
    e.started = r[6].as<std::string>();
    e.ended = r[7].as<bool>();
    return e;
}

struct NewsReceiver final : pqxx::notification_receiver {
    std::function<void(const LiveNews&)>& heard;
    NewsReceiver(pqxx::connection_base& c, std::function<void(const LiveNews&)>& h)
        : pqxx::notification_receiver(c, liveChannel), heard(h) {}
    void operator()(const std::string& payload, int) override {
        if (const auto news = parseNews(payload)) heard(*news);
    }
};

struct PostgresStore final : Store {
    std::string url;
    std::mutex mutex;
    std::vector<std::unique_ptr<pqxx::connection>> idle;  // guarded by `mutex`
    std::atomic<bool> stopping = false;
    std::thread listener;
    std::function<void(const LiveNews&)> heard;
    // This instance, as the database knows it: its listening session's pid and start. A run
    // played here carries them; once that session is gone, so is the instance, and the run ends.
    std::mutex instanceMutex;
    std::condition_variable instanceKnown;
    int32_t instancePid = 0;
    std::string instanceStart;

    ~PostgresStore() override {
        stopping = true;
        if (listener.joinable()) listener.join();
    }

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

    bool sharesLive() const override { return true; }

    int64_t liveStart(const std::string& name, const std::string& address, const std::string& header,
                      uint32_t seed) override {
        return withConnection([&](pqxx::connection& c) {
            pqxx::work tx(c);
            int32_t pid = 0;
            std::string start;
            {
                std::unique_lock lock(instanceMutex);
                instanceKnown.wait_for(lock, std::chrono::seconds(10), [&] { return instancePid != 0; });
                pid = instancePid;
                start = instanceStart;
            }
            const pqxx::result r = tx.exec_params(
                "INSERT INTO live_runs (name, address, seed, log, instance_pid, instance_start) "
                "VALUES ($1, $2, $3, $4, NULLIF($5, 0), NULLIF($6, '')::timestamptz) RETURNING id",
                name, address, int64_t{seed}, pqxx::binarystring(header), pid, start);
            tx.commit();
            return r[0][0].as<int64_t>();
        });
    }

    // The batch and its announcement commit together: an instance that hears of it can read it.
    void liveAppend(int64_t id, int32_t first, int32_t count, const std::string& records,
                    int32_t turns) override {
        std::string payload = "k " + std::to_string(id) + " " + std::to_string(first) + " " +
                              std::to_string(count) + " " + std::to_string(turns);
        if (records.size() <= maxNotifiedRecords) payload += " " + hexOf(records);
        bool retry = false;  // an append tried twice could be stored twice
        withConnection(
            [&](pqxx::connection& c) {
                pqxx::work tx(c);
                tx.exec_params("INSERT INTO live_keys (run_id, first, records) VALUES ($1, $2, $3)", id,
                               first, pqxx::binarystring(records));
                tx.exec_params("UPDATE live_runs SET keys = $2, turns = $3 WHERE id = $1", id, first + count,
                               turns);
                tx.exec_params("SELECT pg_notify($1, $2)", liveChannel, payload);
                tx.commit();
                return 0;
            },
            retry);
    }

    void liveEnd(int64_t id, const std::string& log, int32_t keys, int32_t turns) override {
        withConnection([&](pqxx::connection& c) {
            pqxx::work tx(c);
            tx.exec_params(
                "UPDATE live_runs SET log = $2, keys = $3, turns = $4, watchers = 0, ended = now() "
                "WHERE id = $1",
                id, pqxx::binarystring(log), keys, turns);
            tx.exec_params("DELETE FROM live_keys WHERE run_id = $1", id);
            tx.exec_params("SELECT pg_notify($1, $2)", liveChannel, "e " + std::to_string(id));
            tx.commit();
            return 0;
        });
    }

    std::optional<std::pair<LiveEntry, std::string>> liveRun(int64_t id) override {
        return withConnection([&](pqxx::connection& c) -> std::optional<std::pair<LiveEntry, std::string>> {
            // One snapshot: the batches read are those the run's keys count, even as it ends.
            pqxx::transaction<pqxx::repeatable_read, pqxx::read_only> tx(c);
            const pqxx::result r = tx.exec_params(
                std::string("SELECT ") + liveColumns + ", log FROM live_runs WHERE id = $1", id);
            if (r.empty()) return std::nullopt;
            std::pair<LiveEntry, std::string> run(readLive(r[0]), pqxx::binarystring(r[0][8]).str());
            for (const pqxx::row& k :
                 tx.exec_params("SELECT records FROM live_keys WHERE run_id = $1 ORDER BY first", id))
                run.second += pqxx::binarystring(k[0]).str();
            tx.commit();
            return run;
        });
    }

    std::vector<LiveEntry> liveRuns() override {
        return withConnection([&](pqxx::connection& c) {
            pqxx::read_transaction tx(c);
            std::vector<LiveEntry> runs;
            for (const pqxx::row& r : tx.exec(std::string("SELECT ") + liveColumns +
                                              " FROM live_runs WHERE ended IS NULL ORDER BY id"))
                runs.push_back(readLive(r));
            return runs;
        });
    }

    int32_t liveWatchers(int64_t id, int32_t delta) override {
        return withConnection([&](pqxx::connection& c) {
            pqxx::work tx(c);
            const pqxx::result r = tx.exec_params(
                "UPDATE live_runs SET watchers = GREATEST(0, watchers + $2) WHERE id = $1 RETURNING watchers",
                id, delta);
            const int32_t total = r.empty() ? 0 : r[0][0].as<int32_t>();
            tx.exec_params("SELECT pg_notify($1, $2)", liveChannel,
                           "w " + std::to_string(id) + " " + std::to_string(total));
            tx.commit();
            return total;
        });
    }

    int32_t liveRunsOf(const std::string& address) override {
        return withConnection([&](pqxx::connection& c) {
            pqxx::read_transaction tx(c);
            return tx
                .exec_params("SELECT count(*) FROM live_runs WHERE address = $1 AND ended IS NULL",
                             address)[0][0]
                .as<int32_t>();
        });
    }

    // The listening session stands for this instance; after a new one, the runs played here move
    // over to it.
    void becomeInstance(pqxx::connection& c) {
        pqxx::work tx(c);
        const pqxx::row me =
            tx.exec1("SELECT pid, backend_start::text FROM pg_stat_activity WHERE pid = pg_backend_pid()");
        std::lock_guard lock(instanceMutex);
        if (instancePid != 0)
            tx.exec_params(
                "UPDATE live_runs SET instance_pid = $1, instance_start = $2::timestamptz "
                "WHERE ended IS NULL AND instance_pid = $3 AND instance_start = $4::timestamptz",
                me[0].as<int32_t>(), me[1].as<std::string>(), instancePid, instanceStart);
        tx.commit();
        instancePid = me[0].as<int32_t>();
        instanceStart = me[1].as<std::string>();
        instanceKnown.notify_all();
    }

    // Runs whose instance died end as a player's leaving ends them: the keys stored so far are
    // their log, and every instance hears of it.
    void endOrphans() {
        try {
            withConnection([&](pqxx::connection& c) {
                pqxx::work tx(c);
                const pqxx::result ended = tx.exec(
                    std::string(
                        "UPDATE live_runs SET ended = now(), watchers = 0, log = log || "
                        "COALESCE((SELECT string_agg(k.records, ''::bytea ORDER BY k.first) FROM live_keys k "
                        "WHERE k.run_id = live_runs.id), ''::bytea) "
                        "WHERE id IN (SELECT id FROM live_runs WHERE ended IS NULL AND NOT ") +
                    instanceAlive + " FOR UPDATE SKIP LOCKED) RETURNING id");
                for (const pqxx::row& r : ended) {
                    tx.exec_params("DELETE FROM live_keys WHERE run_id = $1", r[0].as<int64_t>());
                    tx.exec_params("SELECT pg_notify($1, $2)", liveChannel, "e " + r[0].as<std::string>());
                }
                tx.commit();
                return 0;
            });
        } catch (const std::exception& e) {
            std::fprintf(stderr, "dusklin-server: cannot end the live runs of a stopped instance: %s\n",
                         e.what());
        }
    }

    // A connection of its own that only listens. After it was lost, news of id 0 says that
    // anything may have been missed meanwhile.
    void listenLive(std::function<void(const LiveNews&)> h) override {
        heard = std::move(h);
        listener = std::thread([this] {
            bool lost = false;
            while (!stopping) {
                try {
                    pqxx::connection c(url);
                    NewsReceiver receiver(c, heard);
                    becomeInstance(c);
                    if (lost) heard(LiveNews{});
                    lost = false;
                    auto swept = std::chrono::steady_clock::now();
                    while (!stopping) {
                        c.await_notification(0, 200000);
                        if (std::chrono::steady_clock::now() - swept >= std::chrono::seconds(2)) {
                            endOrphans();
                            swept = std::chrono::steady_clock::now();
                        }
                    }
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "dusklin-server: the live runs' listener: %s\n",
                                 firstLine(e.what()).c_str());
                    lost = true;
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                }
            }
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
