// The stores of runs against their real databases, through the interface the server uses.
#include "server/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <pqxx/pqxx>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "postgres_cluster.h"
#include "server/migrations.h"
#include "temp_dir.h"

namespace {

// A made-up digest per run: the store keeps whatever it is given.
std::string sha(int n) {
    // Room for 64 digits and the terminator. Zero padding gives every digest the full length:
    // sha(10) is 63 zeros and an a.
    char hex[65];
    std::snprintf(hex, sizeof hex, "%064x", n);
    return hex;
}

// Every byte value, so that a log stored as text instead of bytes shows.
std::string binaryLog(size_t size, int salt = 0) {
    std::string log(size, '\0');
    // 7 shares no factor with 256, so any 256 bytes in a row hold each value once; shorter logs
    // hold only some. The salt shifts the start: salt 1 gives 1, 8, 15 and so on, so logs of
    // different runs differ.
    for (size_t i = 0; i < size; ++i) log[i] = static_cast<char>((i * 7 + salt) & 0xff);
    return log;
}

// Everything that varies follows from the id, so a test can work out the expected verdict again
// instead of keeping it. Id 3 gives seed 3000, loot 3, 103 turns and digest "d3".
Verdict verdictFor(int64_t id) {
    Verdict v;
    v.seed = static_cast<uint32_t>(id * 1000);
    v.outcome = "sailed";
    v.loot = static_cast<int32_t>(id % 50);
    v.turns = static_cast<int32_t>(100 + id);
    v.livesLeft = 2;
    v.spotted = 1;
    v.keys = 3000;
    v.digest = "d" + std::to_string(id);
    return v;
}

struct Backend {
    const char* name;
    // Several server instances may share a PostgreSQL database; an SQLite file has one.
    bool sharedByInstances;
    // Gives the file path or URL that is then passed to open.
    std::function<std::string(const TempDir&)> freshDatabase;
    // Returns null on failure, with the reason in the second argument.
    std::function<std::unique_ptr<Store>(const std::string&, std::string&)> open;
};

// GoogleTest finds this by argument-dependent lookup and shows the backend's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Backend& b, std::ostream* out) { *out << b.name; }

// Each test has a database of its own; open() gives another store on it, as another server
// instance or a restarted one would have.
class StoreTest : public ::testing::TestWithParam<Backend> {
protected:
    // The order of the members matters: where needs dir, and store and other need where.
    // Destruction runs backwards, so both stores are gone before dir is.
    TempDir dir;
    std::string where = GetParam().freshDatabase(dir);
    std::unique_ptr<Store> store = open();

    // Throws instead of returning null, so the tests can use the result without a check.
    std::unique_ptr<Store> open() {
        std::string problem;
        std::unique_ptr<Store> s = GetParam().open(where, problem);
        if (!s) throw std::runtime_error("cannot open the store: " + problem);
        return s;
    }
    // The stores that concurrent tests use: two instances where the database is shared.
    std::unique_ptr<Store> other = GetParam().sharedByInstances ? open() : nullptr;
    // The fixture keeps ownership of the stores. The first pointer is always store, and the last
    // is other where there is one.
    std::vector<Store*> instances() {
        if (other) return {store.get(), other.get()};
        return {store.get()};
    }
};

// Returns what verifyOne returns: true when a pending run was claimed and its verdict recorded,
// false when there was none to claim.
bool verifyWithOwnVerdict(Store& s) {
    return s.verifyOne([](int64_t id, const std::string&) { return verdictFor(id); });
}

TEST_P(StoreTest, AddedRunIsPendingWithItsLogAndName) {
    const struct {
        std::string name;
        size_t logSize;
    } cases[] = {
        {"Thief", 1},
        {"x'); DROP TABLE runs; --", 3000},  // a name is a value, never SQL
        {"big", 1000008},
    };
    const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = binaryLog(c.logSize, n);
        const AddedRun added = store->addPending(c.name, sha(n), log);
        ++n;
        EXPECT_TRUE(added.fresh);
        EXPECT_GT(added.entry.id, 0);
        EXPECT_EQ(added.entry.status, "pending");
        EXPECT_EQ(added.entry.name, c.name);
        // n has already moved on, so the digest this run was given is sha(n - 1).
        EXPECT_EQ(added.entry.sha256, sha(n - 1));
        EXPECT_TRUE(std::regex_match(added.entry.submitted, utc)) << added.entry.submitted;

        const std::optional<RunEntry> found = store->run(added.entry.id);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->name, c.name);
        EXPECT_EQ(found->status, "pending");
        EXPECT_EQ(found->submitted, added.entry.submitted);
        EXPECT_EQ(store->log(added.entry.id), log);
    }
}

TEST_P(StoreTest, UnknownIdHasNoRunAndNoLog) {
    // The database is new and holds this one run, so the id after it belongs to nothing.
    const int64_t id = store->addPending("a", sha(1), "k").entry.id;
    EXPECT_FALSE(store->run(id + 1));
    EXPECT_FALSE(store->log(id + 1));
    EXPECT_FALSE(store->run(-1));
}

TEST_P(StoreTest, SameLogTwiceIsTheFirstRun) {
    const AddedRun first = store->addPending("first", sha(7), "log");
    // Only the name differs from the first submission, so the checks below show that a
    // resubmission neither adds a run nor renames the old one.
    const AddedRun again = store->addPending("second", sha(7), "log");
    EXPECT_FALSE(again.fresh);
    EXPECT_EQ(again.entry.id, first.entry.id);
    EXPECT_EQ(again.entry.name, "first");
    ASSERT_TRUE(verifyWithOwnVerdict(*store));
    // Once verified, a resubmission answers with the verdict.
    const AddedRun late = store->addPending("third", sha(7), "log");
    EXPECT_FALSE(late.fresh);
    EXPECT_EQ(late.entry.status, "verified");
    EXPECT_EQ(late.entry.verdict.digest, verdictFor(first.entry.id).digest);
}

TEST_P(StoreTest, VerifyOneRecordsTheVerdictOfEachRunInSubmissionOrder) {
    std::vector<int64_t> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(store->addPending("p", sha(i), binaryLog(10, i)).entry.id);
    std::vector<int64_t> seen;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(store->verifyOne([&](int64_t id, const std::string& log) {
            seen.push_back(id);
            EXPECT_EQ(log, binaryLog(10, i));
            Verdict v = verdictFor(id);
            // Gives 4294967295, 4294967294 and 4294967293. None of them fits a signed 32-bit
            // column, so a store that narrowed the seed would fail the comparison below.
            v.seed = 4294967295u - static_cast<uint32_t>(i);  // the whole range of a seed
            v.assisted = i == 1;
            return v;
        }));
    EXPECT_EQ(seen, ids);
    // With the queue empty, verifyOne must return false without calling the verifier at all.
    EXPECT_FALSE(store->verifyOne([](int64_t, const std::string&) -> Verdict {
        ADD_FAILURE() << "nothing was pending";
        return {};
    }));
    for (int i = 0; i < 3; ++i) {
        const std::optional<RunEntry> r = store->run(ids[i]);
        ASSERT_TRUE(r);
        const Verdict want = verdictFor(ids[i]);
        EXPECT_EQ(r->status, "verified");
        EXPECT_FALSE(r->verdict.refused);
        EXPECT_EQ(r->verdict.seed, 4294967295u - static_cast<uint32_t>(i));
        EXPECT_EQ(r->verdict.outcome, want.outcome);
        EXPECT_EQ(r->verdict.loot, want.loot);
        EXPECT_EQ(r->verdict.turns, want.turns);
        EXPECT_EQ(r->verdict.livesLeft, want.livesLeft);
        EXPECT_EQ(r->verdict.spotted, want.spotted);
        EXPECT_EQ(r->verdict.keys, want.keys);
        EXPECT_EQ(r->verdict.digest, want.digest);
        EXPECT_EQ(r->verdict.assisted, i == 1);
    }
}

TEST_P(StoreTest, RefusedRunKeepsItsReasonAndLog) {
    const int64_t id = store->addPending("p", sha(1), "garbage").entry.id;
    ASSERT_TRUE(store->verifyOne([](int64_t, const std::string&) {
        Verdict v;
        v.refused = true;
        v.refusal = "not a key log";
        return v;
    }));
    const std::optional<RunEntry> r = store->run(id);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, "refused");
    EXPECT_TRUE(r->verdict.refused);
    EXPECT_EQ(r->verdict.refusal, "not a key log");
    EXPECT_EQ(store->log(id), "garbage");
    // The database holds just this refused run, so the list of a seed must come back empty.
    EXPECT_TRUE(store->runsOfSeed(0).empty());
}

TEST_P(StoreTest, RunsOfSeedAreTheVerifiedUnassistedRunsOfThatSeed) {
    const struct {
        const char* name;
        uint32_t seed;
        bool assisted, refused, leftPending;
    } runs[] = {
        {"ranked", 42, false, false, false},      {"assisted", 42, true, false, false},
        {"refused", 42, false, true, false},      {"other seed", 43, false, false, false},
        {"also ranked", 42, false, false, false}, {"pending", 42, false, false, true},
    };
    int n = 0;
    for (const auto& r : runs) {
        store->addPending(r.name, sha(n++), "log");
        // This works because the pending row is the last one. A run left pending earlier would be
        // the oldest in the queue, and the next verifyOne would give it the verdict meant for the
        // row after it.
        if (r.leftPending) continue;
        ASSERT_TRUE(store->verifyOne([&](int64_t id, const std::string&) {
            Verdict v = verdictFor(id);
            v.seed = r.seed;
            v.assisted = r.assisted;
            v.refused = r.refused;
            return v;
        }));
    }
    std::set<std::string> names;
    for (const RunEntry& e : store->runsOfSeed(42)) {
        names.insert(e.name);
        EXPECT_EQ(e.status, "verified");
        EXPECT_EQ(e.verdict.seed, 42u);
        // The digest is made from the id, so a verdict attached to the wrong run shows here.
        EXPECT_EQ(e.verdict.digest, verdictFor(e.id).digest);
    }
    EXPECT_EQ(names, (std::set<std::string>{"ranked", "also ranked"}));
    EXPECT_EQ(store->runsOfSeed(43).size(), 1u);
    EXPECT_TRUE(store->runsOfSeed(44).empty());
}

TEST_P(StoreTest, VerifierThatFailsLeavesTheRunPending) {
    const int64_t id = store->addPending("p", sha(1), "log").entry.id;
    // The exception has to come out of verifyOne and give up the claim on its way, or the second
    // attempt below would find nothing to verify.
    EXPECT_THROW(store->verifyOne([](int64_t, const std::string&) -> Verdict {
        throw std::runtime_error("the replay could not start");
    }),
                 std::runtime_error);
    EXPECT_EQ(store->run(id)->status, "pending");
    EXPECT_TRUE(verifyWithOwnVerdict(*store));
    EXPECT_EQ(store->run(id)->status, "verified");
}

TEST_P(StoreTest, OpeningAgainKeepsTheRuns) {
    const int64_t id = store->addPending("kept", sha(1), "log").entry.id;
    // Closes the old store first. Assigning open() alone would open the new store while the old
    // one still had the database.
    store.reset();
    store = open();
    ASSERT_TRUE(store->run(id));
    EXPECT_EQ(store->run(id)->name, "kept");
    EXPECT_FALSE(store->addPending("again", sha(1), "log").fresh);
}

// Threads taking submissions and workers, of two instances where the database is shared.
TEST_P(StoreTest, ConcurrentAddsOfOneLogMakeOneRun) {
    // Each of the 8 threads submits the same 40 logs, so 320 calls must end as 40 runs. With two
    // instances, even threads use store and odd ones other.
    constexpr int logs = 40, threads = 8;
    std::mutex mutex;
    std::map<int, std::set<int64_t>> ids;  // guarded by `mutex`
    std::map<int, int> fresh;
    std::vector<std::thread> adders;
    for (int t = 0; t < threads; ++t)
        adders.emplace_back([&, s = instances()[t % instances().size()], t] {
            for (int i = 0; i < logs; ++i) {
                const AddedRun a = s->addPending("t" + std::to_string(t), sha(i), binaryLog(64, i));
                // Locked only after addPending has returned, so that the submissions themselves
                // can overlap. The lock covers fresh as well as ids.
                std::lock_guard lock(mutex);
                ids[i].insert(a.entry.id);
                fresh[i] += a.fresh;
            }
        });
    for (std::thread& t : adders) t.join();
    for (int i = 0; i < logs; ++i) {
        EXPECT_EQ(ids[i].size(), 1u) << "log " << i;
        // However the threads interleave, exactly one of the 8 callers may be told that its
        // submission was the new one.
        EXPECT_EQ(fresh[i], 1) << "log " << i;
    }
}

TEST_P(StoreTest, ConcurrentWorkersDrainOneQueueVerifyingEachRunOnce) {
    constexpr int runs = 300, workers = 8;
    std::vector<int64_t> ids;
    for (int i = 0; i < runs; ++i) ids.push_back(store->addPending("q", sha(i), binaryLog(32, i)).entry.id);
    std::mutex mutex;
    std::map<int64_t, int> verified;  // guarded by `mutex`
    std::map<Store*, int> byInstance;
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, s = instances()[w % instances().size()]] {
            // A worker leaves at the first false. Runs that others still have in hand are finished
            // by those workers, and the joins below wait for them.
            while (s->verifyOne([&](int64_t id, const std::string&) {
                {
                    // The lock ends with this inner block, before the yield; held longer, it would
                    // make the verifiers take turns.
                    std::lock_guard lock(mutex);
                    ++verified[id];
                    ++byInstance[s];
                }
                std::this_thread::yield();  // others claim meanwhile
                return verdictFor(id);
            })) {
            }
        });
    for (std::thread& t : threads) t.join();
    // The split between instances is printed and not checked, since it depends on how the threads
    // are scheduled.
    for (Store* s : instances())
        std::printf("verified by instance %d: %d\n", s == store.get() ? 1 : 2, byInstance[s]);
    EXPECT_EQ(verified.size(), static_cast<size_t>(runs));
    for (int64_t id : ids) {
        EXPECT_EQ(verified[id], 1) << "run " << id;
        // Where there are two instances this reads through other, so verdicts that store recorded
        // must be visible there too.
        const std::optional<RunEntry> r = instances().back()->run(id);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, "verified");
        EXPECT_EQ(r->verdict.digest, verdictFor(id).digest);
    }
}

const Backend sqlite{"sqlite", false, [](const TempDir& d) { return d.file("runs.db"); }, openSqliteStore};
const Backend postgres{"postgres", true, [](const TempDir&) { return freshPostgresDatabase(); },
                       openPostgresStore};

// The backend's name becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(sqlite, postgres),
                         [](const ::testing::TestParamInfo<Backend>& info) { return info.param.name; });

// What only PostgreSQL does: instances on several machines, claims held by connections.
class PostgresStore : public ::testing::Test {
protected:
    std::string url = freshPostgresDatabase();

    std::unique_ptr<Store> open() {
        std::string problem;
        std::unique_ptr<Store> s = openPostgresStore(url, problem);
        if (!s) throw std::runtime_error("cannot open the store: " + problem);
        return s;
    }
    // Uses a connection of its own, apart from those of the stores, and each statement takes
    // effect at once. The result owns its rows, so they outlast the connection.
    pqxx::result query(const std::string& sql) {
        pqxx::connection c(url);
        return pqxx::nontransaction(c).exec(sql);
    }
    // Ends the sessions of every other connection to the test's database in `state`.
    int terminate(const char* state) {
        // The second argument of pg_terminate_backend waits up to 10000 ms for a session to end,
        // so the number returned counts sessions that are really gone. The pid test spares the
        // connection asking, and the backend type leaves out the server's own processes.
        pqxx::connection c(url);
        pqxx::nontransaction tx(c);
        return tx
            .exec_params(
                "SELECT count(*) FILTER (WHERE pg_terminate_backend(pid, 10000)) "
                "FROM pg_stat_activity WHERE datname = current_database() AND "
                "pid <> pg_backend_pid() AND backend_type = 'client backend' AND "
                "state = $1",
                state)[0][0]
            .as<int>();
    }
};

TEST_F(PostgresStore, MigrationsAreAppliedOnceWhenInstancesStartTogether) {
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::vector<std::string> problems;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&] {
            std::string problem;
            if (!openPostgresStore(url, problem)) {
                std::lock_guard lock(mutex);
                problems.push_back(problem);
            }
        });
    for (std::thread& t : threads) t.join();
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // vector.
    EXPECT_TRUE(problems.empty()) << problems.front();
    // One more start, on a database already migrated, must leave the table as it is.
    open();
    const pqxx::result versions = query("SELECT version FROM schema_migrations ORDER BY version");
    ASSERT_EQ(versions.size(), migrations().size());
    for (size_t i = 0; i < versions.size(); ++i) EXPECT_EQ(versions[i][0].as<int>(), migrations()[i].version);
}

TEST_F(PostgresStore, DatabaseOfANewerSchemaIsRefused) {
    // Creates the schema, without which the insert below would have no table; the store itself is
    // dropped at once.
    open();
    query("INSERT INTO schema_migrations (version) VALUES (999)");
    std::string problem;
    EXPECT_FALSE(openPostgresStore(url, problem));
    // The problem has to name the version that was found, so that whoever reads it can tell why
    // the start was refused.
    EXPECT_NE(problem.find("999"), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
}

TEST_F(PostgresStore, UnreachableDatabaseIsOneLineOfProblem) {
    std::string problem;
    // Nothing is expected to listen on port 1, so the connection fails without a server being
    // involved.
    EXPECT_FALSE(openPostgresStore("postgresql://dusklin@127.0.0.1:1/none", problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
}

// A worker in another process claims the only run, then is killed with its claim held.
TEST_F(PostgresStore, ClaimOfAKilledWorkerIsTakenByAnotherInstance) {
    std::unique_ptr<Store> survivor = open();
    const int64_t id = survivor->addPending("p", sha(1), "log").entry.id;
    // The worker writes one byte here once its verifier runs, which means that it holds the claim.
    // If it exits without claiming, the pipe closes and the read below returns 0.
    int claimed[2];
    ASSERT_EQ(pipe(claimed), 0);
    const pid_t worker = fork();
    ASSERT_GE(worker, 0);
    if (worker == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test killed by its timeout
        close(claimed[0]);
        std::string problem;
        // The child opens a store of its own, because the connections of survivor came through the
        // fork and are shared with the parent.
        std::unique_ptr<Store> s = openPostgresStore(url, problem);
        if (s)
            s->verifyOne([&](int64_t, const std::string&) -> Verdict {
                const char byte = 'c';
                if (write(claimed[1], &byte, 1) != 1) _exit(2);
                // pause returns after a handled signal, so the loop keeps the claim held until the
                // kill.
                for (;;) pause();
            });
        // Skips destructors, so the child's copy of survivor does not close sessions that the
        // parent still uses.
        _exit(1);
    }
    // While the parent kept its own write end open, the read could not see the end of the pipe and
    // would hang if the worker exited early.
    close(claimed[1]);
    char byte = 0;
    const bool held = read(claimed[0], &byte, 1) == 1;
    close(claimed[0]);
    // While the worker lives its claim is skipped, not waited for: a store that waited would
    // take the run once the worker is killed below, and verify it here.
    std::future<bool> meanwhile;
    if (held) {
        meanwhile = std::async(std::launch::async, [&] { return verifyWithOwnVerdict(*survivor); });
        EXPECT_EQ(meanwhile.wait_for(std::chrono::seconds(30)), std::future_status::ready)
            << "waited for a run that another instance holds";
    }
    // The worker is killed and reaped before the assertion on held, which can leave the test, so
    // no worker stays behind. The kill also frees a survivor that did wait, so its thread can
    // finish.
    kill(worker, SIGKILL);
    int status = 0;
    waitpid(worker, &status, 0);
    ASSERT_TRUE(held) << "the worker claimed nothing";
    // True here would mean that survivor took the run after all, once the kill released it.
    EXPECT_FALSE(meanwhile.get());
    EXPECT_EQ(survivor->run(id)->status, "pending");

    // The database notices the closed connection a moment after the kill.
    int64_t claimedAgain = 0;
    // At most 200 tries with 50 ms between them, about 10 seconds of waiting. Zero can mean "not
    // yet" because run ids are above zero.
    for (int i = 0; i < 200 && !claimedAgain; ++i) {
        survivor->verifyOne([&](int64_t runId, const std::string&) {
            claimedAgain = runId;
            return verdictFor(runId);
        });
        if (!claimedAgain) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(claimedAgain, id);
    EXPECT_EQ(survivor->run(id)->status, "verified");
}

TEST_F(PostgresStore, ConnectionLostWhileVerifyingRecordsNothingAndTheRunIsClaimedAgain) {
    std::unique_ptr<Store> s = open();
    const int64_t id = s->addPending("p", sha(1), "log").entry.id;
    int ended = 0;
    EXPECT_THROW(s->verifyOne([&](int64_t runId, const std::string&) {
        // While the verifier runs, the claim is an open transaction on a connection that is
        // waiting, which PostgreSQL reports as "idle in transaction". Ending that session drops
        // the claim before the verdict can be written.
        ended = terminate("idle in transaction");
        return verdictFor(runId);
    }),
                 std::runtime_error);
    // Exactly one session was in that state: the one holding this claim.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(s->run(id)->status, "pending");
    EXPECT_TRUE(verifyWithOwnVerdict(*s));
    EXPECT_EQ(s->run(id)->status, "verified");
}

TEST_F(PostgresStore, PooledConnectionsEndedByTheDatabaseAreReplaced) {
    std::unique_ptr<Store> s = open();
    const int64_t id = s->addPending("p", sha(1), "log").entry.id;
    // At least one pooled connection must have been ended, or the next call would prove nothing.
    // The same step comes before a lookup, a submission and a verification, so each has to cope
    // with a dead connection.
    ASSERT_GE(terminate("idle"), 1);
    ASSERT_TRUE(s->run(id));
    EXPECT_EQ(s->run(id)->name, "p");
    ASSERT_GE(terminate("idle"), 1);
    EXPECT_TRUE(s->addPending("q", sha(2), "log").fresh);
    ASSERT_GE(terminate("idle"), 1);
    EXPECT_TRUE(verifyWithOwnVerdict(*s));
}

}  // namespace
