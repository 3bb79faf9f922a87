/*
 * Carries live runs over WebSockets: a player sends a key log piece by piece, and spectators get
 * what was already played and then each new piece. startLive makes a Player or a Spectator from
 * the request path, and both hand their work to one LiveHub, which keeps the runs in a map under a
 * single mutex. Keys go from the player's socket to this instance's spectators first and then to
 * the store. When the store shares live runs, its news comes back through heard and feeds mirrors
 * of runs played on other instances. Peers own their runs, while runs hold only weak pointers to
 * peers, so a closed connection frees itself.
 */
#include "server/live.h"

#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "game/keylog.h"
#include "platform/headless/headless.h"
#include "server/runs.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using Json = nlohmann::ordered_json;
using Message = std::shared_ptr<const std::string>;

namespace {

void logLine(const std::string& what) { std::fprintf(stderr, "dusklin-server: %s\n", what.c_str()); }

// Splits the clock into a calendar day and the seconds since its midnight, so 3661 seconds into
// the day prints as 01:01:01. The trailing Z marks UTC, which is what system_clock counts in.
std::string nowUtc() {
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day ymd{day};
    const hh_mm_ss time{now - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), int(time.hours().count()), int(time.minutes().count()),
                  int(time.seconds().count()));
    return text;
}

// A key record is a byte from 1 to 255 but the Ctrl marker, or the marker and such a byte. The
// number of records in bytes, or -1 with `bad` at the first byte that starts none.
int countRecords(std::string_view bytes, std::size_t& bad) {
    // With a marker m, the bytes "a", m, "b" are two records. A marker at the very end, two
    // markers in a row or a zero byte give -1, with `bad` at the start of the failing record, not
    // at its second byte. Empty input is 0 records and leaves `bad` alone.
    int count = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::size_t key = i;
        // The cast matters where char is signed: a marker above 127 would otherwise compare as a
        // negative number.
        if (static_cast<unsigned char>(bytes[i]) == ctrlMarker) ++key;
        if (key >= bytes.size() || bytes[key] == 0 || static_cast<unsigned char>(bytes[key]) == ctrlMarker) {
            bad = i;
            return -1;
        }
        // Jumps to the record's last byte, so the loop's own step lands on the next record.
        i = key;
        ++count;
    }
    return count;
}

// Where each record starts, from `at` in log.
void addOffsets(const std::string& log, std::size_t at, std::vector<uint32_t>& offsets) {
    // Expects whole records, as countRecords accepts them. For a log of an 8-byte header, a plain
    // key and a marked key, starting at 8, it adds 8 and 9; the byte at 10 belongs to the second
    // record and gets no entry.
    for (std::size_t i = at; i < log.size(); ++i) {
        offsets.push_back(uint32_t(i));
        if (static_cast<unsigned char>(log[i]) == ctrlMarker) ++i;
    }
}

// A key log's header words, little-endian.
uint32_t wordAt(std::string_view bytes, std::size_t at) {
    // Reads from the highest byte down, so 02 01 00 00 gives 258. It does not check the length:
    // the caller must have at least four bytes from `at` on.
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
    return word;
}

// The reverse of wordAt: 258 becomes 02 01 00 00. It puts the number of the first key in front of
// each binary frame of keys.
std::string le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[std::size_t(i)] = char(v >> (8 * i));
    return s;
}

// Serialized once into a shared, unchanging string, so the same message can wait in many
// spectators' queues without a copy for each.
Message textMessage(const Json& message) { return std::make_shared<const std::string>(message.dump()); }

// Declared ahead because a run points at its peers, while the peers' own code needs the hub, which
// needs the run.
class Peer;

struct Run {
    LiveEntry entry;
    std::string log;                // header and records so far
    std::vector<uint32_t> offsets;  // where each key's record starts in `log`
    bool here = false;              // played through this instance; otherwise watched from another
    std::vector<std::weak_ptr<Peer>> spectators;
    std::weak_ptr<Peer> player;
    bool watchersDue = false;  // a message with the count is on its way
};

// A WebSocket with its queue of messages to send, on its own strand.
class Peer : public std::enable_shared_from_this<Peer> {
public:
    Peer(LiveHub& hub, beast::tcp_stream&& stream, std::string address)
        : hub_(hub), ws_(std::move(stream)), address_(std::move(address)) {}
    virtual ~Peer() = default;

    // From any thread. A catch-up is not bounded: it is as long as the log is.
    void send(Message frame, bool text, bool catchUp = false) {
        // Posting, rather than calling queue directly, is what lets the hub send while it holds
        // its mutex: queue may end the connection, which calls back into the hub and takes the
        // same mutex. The captured pointer keeps the peer alive until the work has run.
        asio::post(ws_.get_executor(), [self = shared_from_this(), frame = std::move(frame), text, catchUp] {
            self->queue(frame, text, catchUp);
        });
    }
    void finish(websocket::close_code code, std::string why) {
        // Posted like send, so a finish that follows a send from the same thread closes only after
        // that message has been queued.
        asio::post(ws_.get_executor(),
                   [self = shared_from_this(), code, why = std::move(why)] { self->closeWith(code, why); });
    }

    // Each kind of peer picks its largest readable message here and then calls accept. It must run
    // on an object already owned by a shared_ptr, because accept uses shared_from_this.
    virtual void start(http::request<http::string_body> request) = 0;
    std::map<std::string, std::string> query;  // the request's, decoded

protected:
    std::string queryValue(const std::string& name) const {
        const auto q = query.find(name);
        return q == query.end() ? std::string() : q->second;
    }

    // Held by reference, so the hub has to outlive its peers.
    LiveHub& hub_;
    websocket::stream<beast::tcp_stream> ws_;
    std::string address_;
    beast::flat_buffer in_;

    void accept(http::request<http::string_body> request, std::size_t readLimit) {
        // The WebSocket layer has timeouts of its own; the TCP stream's timer is switched off so
        // that the two do not cut each other short.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& res) { res.set(http::field::server, "dusklin-server"); }));
        ws_.read_message_max(readLimit);
        // Moved to the heap because accepted reads the target and headers after this function has
        // returned.
        auto req = std::make_shared<http::request<http::string_body>>(std::move(request));
        ws_.async_accept(*req, [self = shared_from_this(), req](beast::error_code e) {
            if (e) return self->end();
            self->accepted(*req);
        });
    }
    virtual void accepted(const http::request<http::string_body>& request) = 0;
    // The connection is over, told once.
    virtual void ended() = 0;

    // Starts a single read. received has to call read again to go on, and leaving that out is how
    // a refusing peer stops listening.
    void read() {
        ws_.async_read(in_, [self = shared_from_this()](beast::error_code e, std::size_t) {
            if (e) return self->end();
            self->received();
        });
    }
    virtual void received() = 0;

    void queue(const Message& frame, bool text, bool catchUp);
    // The first reason given wins, and queue takes no messages after it. What is already queued
    // still goes out: if a write is under way, its handler carries on through the queue and closes
    // when it is empty.
    void closeWith(websocket::close_code code, const std::string& why) {
        if (over_ || closeAfter_) return;
        closeAfter_ = websocket::close_reason(code, why);
        if (!writing_) writeNext();
    }
    // Several handlers can fail for the same connection, since closing the socket makes the
    // pending ones return with errors. Setting over_ first lets only the first of them reach
    // ended, so a run is ended or left once.
    void end() {
        if (over_) return;
        over_ = true;
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
        ended();
    }

private:
    struct Out {
        Message frame;
        bool text, catchUp;
    };
    std::deque<Out> out_;
    // Bytes of the queued messages that are not catch-ups, including the one being written. queue
    // adds and writeNext subtracts under the same test; if the two differed, this unsigned count
    // could wrap round.
    std::size_t queued_ = 0;
    bool writing_ = false, over_ = false;
    std::optional<websocket::close_reason> closeAfter_;

    // A WebSocket stream allows one write at a time, so writing_ stays set until the handler has
    // run, and the handler starts the next write.
    void writeNext() {
        if (over_) return;
        if (out_.empty()) {
            if (closeAfter_)
                ws_.async_close(*closeAfter_,
                                [self = shared_from_this()](beast::error_code) { self->end(); });
            return;
        }
        writing_ = true;
        ws_.text(out_.front().text);
        // The buffer only points at the message, so the message stays at the front of the queue
        // until the write is done.
        ws_.async_write(asio::buffer(*out_.front().frame),
                        [self = shared_from_this()](beast::error_code e, std::size_t) {
                            self->writing_ = false;
                            if (e) return self->end();
                            if (!self->out_.front().catchUp)
                                self->queued_ -= self->out_.front().frame->size();
                            self->out_.pop_front();
                            self->writeNext();
                        });
    }
};

}  // namespace

// Owns the runs that are played or watched on this instance. Calls that read or write live runs in
// the store are made without holding the mutex, so a slow store does not hold up other runs; the
// state is therefore checked again once the mutex is taken.
class LiveHub {
public:
    LiveHub(asio::io_context& io, Store& store, const LiveLimits& limits)
        : io_(io), store_(store), limits_(limits) {}

    const LiveLimits& limits() const { return limits_; }
    Store& store() { return store_; }

    // Needs a complete header, as the seed is read from its bytes 4 to 7. The store gives the id,
    // and the run enters the map only when it is filled in, so no other thread sees it half made.
    // If the store throws, nothing has been added and the player's handler closes the connection.
    std::shared_ptr<Run> begin(const std::shared_ptr<Peer>& player, const std::string& name,
                               const std::string& address, const std::string& header) {
        const uint32_t seed = wordAt(header, 4);
        auto run = std::make_shared<Run>();
        run->entry.id = store_.liveStart(name, address, header, seed);
        run->entry.name = name;
        run->entry.seed = seed;
        run->entry.started = nowUtc();
        run->log = header;
        run->here = true;
        run->player = player;
        std::lock_guard lock(mutex_);
        runs_[run->entry.id] = run;
        return run;
    }

    // The player's next records: to this instance's spectators at once, then to the store.
    void append(const std::shared_ptr<Run>& run, const std::string& records, int count, int32_t turns) {
        // The number of the first new key, taken before deliverLocked raises the count. With 10
        // keys so far and 3 coming, the store is told first 10, count 3, and the run then has 13.
        int32_t first = 0;
        {
            std::lock_guard lock(mutex_);
            first = run->entry.keys;
            run->entry.turns = turns;
            deliverLocked(*run, records, count);
        }
        // Without sharing, the records stay in memory until end hands the store the whole log.
        if (store_.sharesLive()) store_.liveAppend(run->entry.id, first, count, records, turns);
    }

    // Changes only the copy in memory; the store gets the number with the next keys or at the end
    // of the run.
    void setTurns(const std::shared_ptr<Run>& run, int32_t turns) {
        std::lock_guard lock(mutex_);
        run->entry.turns = turns;
    }

    // The player has gone: the log is kept, and the spectators told.
    void end(const std::shared_ptr<Run>& run) {
        // Copied under the mutex so that the store can be written without it. The run stays in the
        // map meanwhile, and a spectator who joins during the write is still told the end by
        // endLocked.
        std::string log;
        int32_t keys = 0, turns = 0;
        {
            std::lock_guard lock(mutex_);
            if (run->entry.ended) return;
            log = run->log;
            keys = run->entry.keys;
            turns = run->entry.turns;
        }
        // A failed write is logged and goes no further, because the spectators must be told and
        // the run taken off the map either way.
        try {
            store_.liveEnd(run->entry.id, log, keys, turns);
        } catch (const std::exception& e) {
            logLine("cannot keep the log of live run " + std::to_string(run->entry.id) + ": " + e.what());
        }
        std::lock_guard lock(mutex_);
        endLocked(*run);
    }

    // Adds a spectator from key `from` on; empty, or why not.
    std::string watch(const std::shared_ptr<Peer>& spectator, int64_t id, int32_t from,
                      std::shared_ptr<Run>& out) {
        // Found in the map, or else loaded from the store as a mirror. Loading happens without the
        // mutex, so two spectators may load the same run at once; emplace keeps the first mirror
        // and both go on with that one.
        std::shared_ptr<Run> run;
        {
            std::lock_guard lock(mutex_);
            if (auto r = runs_.find(id); r != runs_.end()) run = r->second;
        }
        if (!run) {
            auto loaded = store_.liveRun(id);
            if (!loaded) return "there is no live run " + std::to_string(id);
            auto mirror = std::make_shared<Run>();
            mirror->entry = loaded->first;
            mirror->log = std::move(loaded->second);
            addOffsets(mirror->log, keyLogHeaderSize, mirror->offsets);
            // Counted from the log itself rather than taken from the stored entry, so that the key
            // count and the offsets agree.
            mirror->entry.keys = int32_t(mirror->offsets.size());
            if (mirror->entry.ended) {
                // Nothing more comes: all of it, and its end.
                std::lock_guard lock(mutex_);
                if (!catchUpLocked(*mirror, spectator, from)) return pastTheEnd(*mirror, from);
                // `out` stays empty on this path, so the spectator is neither counted as a watcher
                // nor made to leave later. The close waits behind the catch-up and the end
                // message.
                spectator->send(textMessage(Json{{"type", "end"}, {"keys", mirror->entry.keys}}), true);
                spectator->finish(websocket::close_code::normal, "the live run has ended");
                return "";
            }
            {
                std::lock_guard lock(mutex_);
                auto [r, fresh] = runs_.emplace(id, mirror);
                run = r->second;
            }
            // News of keys heard before the mirror was there went unheeded; the store has them.
            resync(run);
        }
        std::unique_lock lock(mutex_);
        // resync, or the player leaving, may have ended the run since it was found.
        if (run->entry.ended) return "live run " + std::to_string(id) + " has just ended";
        // Its last spectator here left meanwhile, which took it off the map: back it goes, and
        // what was announced while it was off is read again.
        bool missed = false;
        if (!run->here) {
            // If another mirror has taken the place in the map, that one is used, since news
            // reaches only the run in the map. If the place was free, `missed` asks for a resync
            // below.
            const auto [r, fresh] = runs_.emplace(id, run);
            missed = fresh;
            run = r->second;
        }
        if (from > run->entry.keys) return pastTheEnd(*run, from);
        // Peers that are already gone are cleared first, so they take up none of the places
        // counted next.
        std::erase_if(run->spectators, [](const std::weak_ptr<Peer>& s) { return s.expired(); });
        // Both counts are tested: the list covers this instance, and entry.watchers covers all of
        // them when the store shares runs.
        if (int(run->spectators.size()) >= limits_.watchersPerRun ||
            run->entry.watchers >= limits_.watchersPerRun)
            return "live run " + std::to_string(id) + " has " + std::to_string(limits_.watchersPerRun) +
                   " watchers already";
        run->spectators.push_back(spectator);
        if (!store_.sharesLive())
            run->entry.watchers = int32_t(run->spectators.size());
        else
            ++run->entry.watchers;  // until the store's count comes back
        // Done under the same lock that added the spectator, so no key can arrive between the
        // catch-up and the first new frame: none is lost and none is sent twice.
        catchUpLocked(*run, spectator, from);
        out = run;
        // resync takes the mutex itself, and it is not recursive. The spectator is already listed,
        // so whatever resync finds reaches him too.
        lock.unlock();
        if (missed) resync(run);
        return "";
    }

    // After watch or leave: the count, everywhere.
    void watchersChanged(const std::shared_ptr<Run>& run, int32_t delta) {
        // The store adds the change and returns the total over the instances. If that fails, the
        // count held here is sent out as it is.
        if (store_.sharesLive()) {
            try {
                const int32_t total = store_.liveWatchers(run->entry.id, delta);
                std::lock_guard lock(mutex_);
                run->entry.watchers = total;
            } catch (const std::exception& e) {
                logLine("cannot count the watchers of live run " + std::to_string(run->entry.id) + ": " +
                        e.what());
            }
        }
        std::lock_guard lock(mutex_);
        tellWatchersLocked(run);
    }

    // Also drops expired peers. The map entry is erased only if it is this very run, since a newer
    // mirror may stand under the same id.
    void leave(const std::shared_ptr<Run>& run, const Peer* spectator) {
        {
            std::lock_guard lock(mutex_);
            std::erase_if(run->spectators, [&](const std::weak_ptr<Peer>& s) {
                const auto p = s.lock();
                return !p || p.get() == spectator;
            });
            if (!store_.sharesLive()) run->entry.watchers = int32_t(run->spectators.size());
            // A run watched from here that nobody here watches any more is read again when
            // someone does.
            if (!run->here && run->spectators.empty())
                if (auto r = runs_.find(run->entry.id); r != runs_.end() && r->second == run) runs_.erase(r);
        }
        watchersChanged(run, -1);
    }

    // What the store announced, from any instance.
    void heard(const LiveNews& news) {
        if (news.id == 0) {
            // Announcements may have been missed: every run watched from here is read again.
            std::vector<std::shared_ptr<Run>> watched;
            {
                std::lock_guard lock(mutex_);
                for (auto& [id, run] : runs_)
                    if (!run->here) watched.push_back(run);
            }
            for (auto& run : watched) resync(run);
            return;
        }
        std::shared_ptr<Run> run;
        {
            std::lock_guard lock(mutex_);
            if (auto r = runs_.find(news.id); r != runs_.end()) run = r->second;
        }
        if (!run) return;
        // Handled before the test of `here`, because watchers on other instances count for a run
        // played on this one as well.
        if (news.kind == LiveNews::newWatchers) {
            std::lock_guard lock(mutex_);
            run->entry.watchers = news.watchers;
            tellWatchersLocked(run);
            return;
        }
        if (run->here) return;  // this instance's own news
        if (news.kind == LiveNews::newKeys && news.hasRecords) {
            std::lock_guard lock(mutex_);
            if (news.first < run->entry.keys) return;  // already here
            std::size_t bad = 0;
            if (news.first == run->entry.keys && countRecords(news.records, bad) == news.count) {
                run->entry.turns = news.turns;
                deliverLocked(*run, news.records, news.count);
                return;
            }
        }
        // Reached for a gap, for keys announced without their records, for records that do not
        // match their count, and for other kinds of news. Reading the store settles them all, the
        // end of the run included.
        resync(run);
    }

    // A store that shares live runs knows those of the other instances too; otherwise the runs
    // played here are all there are.
    std::vector<LiveEntry> list() {
        if (store_.sharesLive()) return store_.liveRuns();
        std::vector<LiveEntry> entries;
        std::lock_guard lock(mutex_);
        for (auto& [id, run] : runs_)
            if (run->here && !run->entry.ended) entries.push_back(run->entry);
        return entries;
    }

    // Answers from memory only for a run played here. Mirrors are passed over in favour of the
    // store, which also answers for runs no longer in the map.
    std::optional<std::pair<LiveEntry, std::string>> find(int64_t id) {
        {
            std::lock_guard lock(mutex_);
            if (auto r = runs_.find(id); r != runs_.end() && r->second->here)
                return std::pair(r->second->entry, r->second->log);
        }
        return store_.liveRun(id);
    }

private:
    asio::io_context& io_;
    Store& store_;
    LiveLimits limits_;
    // Guards every run's fields and the map. Messages to one spectator are sent under it, so they
    // go out in the order the keys came, whichever thread brought them.
    std::mutex mutex_;
    // endLocked takes a run off when it ends, and leave takes off a mirror without spectators.
    // Methods ending in Locked expect the caller to hold the mutex and must not take it again.
    std::map<int64_t, std::shared_ptr<Run>> runs_;  // played here, or watched from here

    static std::string pastTheEnd(const Run& run, int32_t from) {
        return "key " + std::to_string(from) + " is past the " + std::to_string(run.entry.keys) +
               " keys of live run " + std::to_string(run.entry.id);
    }

    // The hello, the header and the keys from `from` on; false when from is past them.
    bool catchUpLocked(const Run& run, const std::shared_ptr<Peer>& spectator, int32_t from) {
        // `from` equal to the key count is allowed: the spectator has every key and waits for the
        // next. With 5 keys and `from` 3, the binary frame is the number 3 followed by the records
        // of keys 3 and 4.
        if (from < 0 || from > run.entry.keys) return false;
        Json hello{{"type", "hello"}};
        hello.update(liveJson(run.entry));
        spectator->send(textMessage(hello), true, true);
        spectator->send(std::make_shared<const std::string>(run.log.substr(0, keyLogHeaderSize)), false,
                        true);
        if (from < run.entry.keys)
            spectator->send(std::make_shared<const std::string>(
                                le32(uint32_t(from)) + run.log.substr(run.offsets[std::size_t(from)])),
                            false, true);
        return true;
    }

    // The records must already be checked and `count` must match them, or the key count and the
    // offsets drift apart. The frame has the layout of a catch-up, the first key's number and then
    // records, so a spectator reads both the same way.
    void deliverLocked(Run& run, const std::string& records, int count) {
        const int32_t first = run.entry.keys;
        // Where the new records begin, noted before the log grows, so that only they are given
        // offsets.
        const std::size_t at = run.log.size();
        run.log += records;
        addOffsets(run.log, at, run.offsets);
        run.entry.keys += count;
        const Message frame = std::make_shared<const std::string>(le32(uint32_t(first)) + records);
        std::erase_if(run.spectators, [&](const std::weak_ptr<Peer>& s) {
            const auto p = s.lock();
            if (p) p->send(frame, false);
            return !p;
        });
    }

    void endLocked(Run& run) {
        if (run.entry.ended) return;
        run.entry.ended = true;
        // This may drop the map's reference, so the caller must hold a shared_ptr to the run while
        // this function goes on using it.
        if (auto r = runs_.find(run.entry.id); r != runs_.end() && r->second.get() == &run) runs_.erase(r);
        const Message end = textMessage(Json{{"type", "end"}, {"keys", run.entry.keys}});
        for (auto& s : run.spectators)
            if (auto p = s.lock()) {
                p->send(end, true);
                p->finish(websocket::close_code::normal, "the live run has ended");
            }
        run.spectators.clear();
    }

    // A run watched from here brought up to date from the store, ended if it has.
    void resync(const std::shared_ptr<Run>& run) {
        std::optional<std::pair<LiveEntry, std::string>> loaded;
        try {
            // Read without the mutex, so news may lengthen the run before the lock below. The
            // comparison with the current log takes care of that.
            loaded = store_.liveRun(run->entry.id);
        } catch (const std::exception& e) {
            logLine("cannot read live run " + std::to_string(run->entry.id) + ": " + e.what());
            return;
        }
        std::lock_guard lock(mutex_);
        if (!loaded || run->here) return;
        const std::string& log = loaded->second;
        // Only a longer log that begins with everything held here is used, and only its tail is
        // sent. With 20 bytes here and 26 in the store, the last 6 are delivered; with equal logs,
        // nothing is.
        if (log.size() > run->log.size() && log.compare(0, run->log.size(), run->log) == 0) {
            const std::string extra = log.substr(run->log.size());
            std::size_t bad = 0;
            const int count = countRecords(extra, bad);
            if (count > 0) {
                run->entry.turns = loaded->first.turns;
                deliverLocked(*run, extra, count);
            }
        }
        // Comes after the delivery so that spectators get the last keys before the end message.
        if (loaded->first.ended) endLocked(*run);
    }

    // The count goes out a moment after it changes, once for many changes.
    void tellWatchersLocked(const std::shared_ptr<Run>& run) {
        if (run->watchersDue || run->entry.ended) return;
        run->watchersDue = true;
        // The handler holds the timer, which would otherwise be cancelled on leaving this
        // function. The count is read when the timer fires: going from 5 to 6 to 7 within 200
        // milliseconds sends one message, with 7.
        auto timer = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(200));
        // A weak pointer, so a waiting count does not keep a finished run in memory.
        timer->async_wait([this, timer, weak = std::weak_ptr<Run>(run)](beast::error_code) {
            const auto r = weak.lock();
            if (!r) return;
            std::lock_guard lock(mutex_);
            r->watchersDue = false;
            const Message message = textMessage(Json{{"type", "watchers"}, {"watchers", r->entry.watchers}});
            for (auto& s : r->spectators)
                if (auto p = s.lock()) p->send(message, true);
            if (auto p = r->player.lock()) p->send(message, true);
        });
    }
};

namespace {

// Defined down here because it reads the hub's limits, which need the complete LiveHub. With a
// limit of 256 KB, that is 262144 bytes, 262000 waiting bytes and a new frame of 200 end the
// connection.
void Peer::queue(const Message& frame, bool text, bool catchUp) {
    if (over_ || closeAfter_) return;
    // A spectator that does not read what it was sent is dropped, not buffered for.
    if (!catchUp && queued_ + frame->size() > std::size_t(hub_.limits().spectatorBufferKb) * 1024) {
        logLine("dropped a spectator at " + address_ + " who read too slowly");
        return end();
    }
    out_.push_back({frame, text, catchUp});
    if (!catchUp) queued_ += frame->size();
    if (!writing_) writeNext();
}

std::optional<int64_t> parseNumber(std::string_view text) {
    // Digits only, so signs and spaces are refused. Eighteen digits always fit in 64 signed bits,
    // so stoll cannot throw for being out of range.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::stoll(std::string(text));
}

class Player final : public Peer {
public:
    using Peer::Peer;
    void start(http::request<http::string_body> request) override {
        // The largest message is a whole log sent at once.
        accept(std::move(request), std::size_t(maxPlaybackBytes) + 64);
    }

private:
    std::string name_, host_;
    // Empty until the first binary message has brought a good header; a connection closed before
    // that has no run to end.
    std::shared_ptr<Run> run_;
    // Kept here too, because a turns message may come before the run exists; the number then goes
    // along with the first keys.
    int32_t turns_ = 0;

    void accepted(const http::request<http::string_body>& request) override {
        // Each refusal returns without calling read, so no key log is taken from a refused player.
        name_ = queryValue("name");
        host_ = std::string(request[http::field::host]);
        if (!validName(name_))
            return closeWith(websocket::close_code::policy_error,
                             "a name is 1 to 24 letters, digits, spaces, '-' or '_'");
        int32_t open = 0;
        try {
            open = hub_.store().liveRunsOf(address_);
        } catch (const std::exception& e) {
            logLine(std::string("cannot count live runs: ") + e.what());
            return closeWith(websocket::close_code::internal_error, "the server cannot start a live run");
        }
        if (open >= hub_.limits().runsPerAddress)
            return closeWith(websocket::close_code::policy_error,
                             "at most " + std::to_string(hub_.limits().runsPerAddress) +
                                 " live runs at once from one address");
        read();
    }

    void received() override {
        std::string data = beast::buffers_to_string(in_.data());
        // A read appends to the buffer, so without this the next message would begin with the old
        // one.
        in_.consume(in_.size());
        if (ws_.got_text()) {
            // {"turns": N}: what the page shows; nothing replays by it.
            const Json message = Json::parse(data, nullptr, false);
            if (!message.is_object() || !message.contains("turns") || !message["turns"].is_number_integer())
                return closeWith(websocket::close_code::bad_payload, "a player sends its key log, and turns");
            turns_ = message["turns"].get<int32_t>();
            if (run_) hub_.setTurns(run_, turns_);
            return read();
        }
        // The first binary message must hold the whole header and may carry records after it;
        // later ones are records alone.
        if (!run_) {
            if (data.size() < std::size_t(keyLogHeaderSize))
                return closeWith(websocket::close_code::bad_payload,
                                 "not a key log: shorter than its 8-byte header");
            const int32_t version = int32_t(wordAt(data, 0));
            if (version != keyLogVersion)
                return closeWith(websocket::close_code::bad_payload, "not a key log: version " +
                                                                         std::to_string(version) + ", not " +
                                                                         std::to_string(keyLogVersion));
            // Checked before begin, so a bad first message leaves no run in the store. The
            // position counts from after the header: a bad byte 2 of the records is reported as
            // byte 10 of the message.
            std::size_t bad = 0;
            if (countRecords(std::string_view(data).substr(keyLogHeaderSize), bad) < 0)
                return notRecords(bad + keyLogHeaderSize);
            try {
                run_ = hub_.begin(shared_from_this(), name_, address_, data.substr(0, keyLogHeaderSize));
            } catch (const std::exception& e) {
                logLine(std::string("cannot start a live run: ") + e.what());
                return closeWith(websocket::close_code::internal_error, "the server cannot start a live run");
            }
            const std::string id = std::to_string(run_->entry.id);
            send(
                textMessage(Json{
                    {"type", "live"}, {"id", run_->entry.id}, {"watch", "http://" + host_ + "/watch/" + id}}),
                true);
            // What remains is treated like any later message. A header alone leaves nothing, and
            // the run starts without keys.
            data.erase(0, keyLogHeaderSize);
        }
        if (!data.empty()) {
            std::size_t bad = 0;
            const int count = countRecords(data, bad);
            if (count < 0) return notRecords(bad);
            // Tested before anything is added, so the log kept at the end is the part that fitted.
            // The log's size is read without the mutex, since only this player's own messages make
            // it grow.
            if (run_->log.size() + data.size() > std::size_t(maxPlaybackBytes))
                return closeWith(
                    websocket::close_code::too_big,
                    "the log would be longer than " + std::to_string(maxPlaybackBytes) + " bytes");
            try {
                hub_.append(run_, data, count, turns_);
            } catch (const std::exception& e) {
                logLine(std::string("cannot store live keys: ") + e.what());
                return closeWith(websocket::close_code::internal_error,
                                 "the server cannot keep the live run");
            }
        }
        // The next message is read only after this one has been delivered and stored, which keeps
        // the keys in order and slows a player who outpaces the store.
        read();
    }

    void notRecords(std::size_t at) {
        closeWith(websocket::close_code::bad_payload,
                  "not a key log: byte " + std::to_string(at) + " of the message is no key record");
    }

    void ended() override {
        if (run_) hub_.end(run_);
    }
};

class Spectator final : public Peer {
public:
    using Peer::Peer;
    void start(http::request<http::string_body> request) override {
        // What the kernel holds for a spectator is bounded too, as his queue is.
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().set_option(
            asio::socket_base::send_buffer_size(hub_.limits().spectatorBufferKb * 1024), ignored);
        // A spectator has nothing to send, so a small limit is enough.
        accept(std::move(request), 1024);
    }

private:
    std::shared_ptr<Run> run_;

    void accepted(const http::request<http::string_body>& request) override {
        const auto t = request.target();
        const std::string_view target(t.data(), t.size());
        const std::string_view path = target.substr(0, target.find('?'));
        // For "/api/live/42?from=7" the path without its prefix gives the id 42, and the query
        // gives `from` 7. A missing or empty `from` means key 0.
        const auto id = parseNumber(path.substr(std::string_view("/api/live/").size()));
        const std::string fromText = queryValue("from");
        const auto from = fromText.empty() ? std::optional<int64_t>(0) : parseNumber(fromText);
        if (!id) return closeWith(websocket::close_code::policy_error, "no such live run");
        // A log cannot hold more keys than bytes, so a larger number is refused before it is
        // narrowed to 32 bits.
        if (!from || *from > int64_t(maxPlaybackBytes))
            return closeWith(websocket::close_code::policy_error, "from= is a key number");
        std::string refused;
        try {
            refused = hub_.watch(shared_from_this(), *id, int32_t(*from), run_);
        } catch (const std::exception& e) {
            logLine(std::string("cannot watch a live run: ") + e.what());
            refused = "the server cannot show the live run";
        }
        if (!refused.empty()) return closeWith(websocket::close_code::policy_error, refused);
        // run_ is empty if the run had already ended. Reading goes on even then, because that is
        // how the connection's end is noticed.
        if (run_) hub_.watchersChanged(run_, +1);
        read();
    }

    void received() override {
        in_.consume(in_.size());
        closeWith(websocket::close_code::policy_error, "a spectator cannot send keys");
    }

    void ended() override {
        // Only a spectator whom watch put on a run is taken off again, so the -1 in leave answers
        // the +1 sent on joining.
        if (run_) hub_.leave(run_, this);
        run_.reset();
    }
};

}  // namespace

std::shared_ptr<LiveHub> makeLiveHub(asio::io_context& io, Store& store, const LiveLimits& limits) {
    auto hub = std::make_shared<LiveHub>(io, store, limits);
    if (store.sharesLive()) {
        // The store keeps this listener, so it holds the hub weakly: news that comes after the hub
        // is gone is dropped, and the store does not keep the hub alive.
        std::weak_ptr<LiveHub> weak = hub;
        store.listenLive([weak](const LiveNews& news) {
            if (auto h = weak.lock()) h->heard(news);
        });
    }
    return hub;
}

// Used for the list and for the hello message, so both show the same fields. The ordered JSON type
// keeps them in the order written here.
Json liveJson(const LiveEntry& e) {
    return Json{{"id", e.id},       {"name", e.name},         {"seed", e.seed},       {"keys", e.keys},
                {"turns", e.turns}, {"watchers", e.watchers}, {"started", e.started}, {"ended", e.ended}};
}

Json liveList(LiveHub& hub) {
    Json list = Json::array();
    for (const LiveEntry& e : hub.list()) list.push_back(liveJson(e));
    return list;
}

std::optional<std::pair<LiveEntry, std::string>> liveRunOf(LiveHub& hub, int64_t id) { return hub.find(id); }

// Expects "/api/live" for a player or a path beginning with "/api/live/" for a spectator, who cuts
// off that prefix without checking it. The peer outlives this function because its pending
// operations hold shared pointers to it.
void startLive(LiveHub& hub, beast::tcp_stream stream, http::request<http::string_body> request,
               const std::string& address, const std::map<std::string, std::string>& query) {
    const auto t = request.target();
    const std::string_view target(t.data(), t.size());
    const std::string_view path = target.substr(0, target.find('?'));
    std::shared_ptr<Peer> peer;
    if (path == "/api/live")
        peer = std::make_shared<Player>(hub, std::move(stream), address);
    else
        peer = std::make_shared<Spectator>(hub, std::move(stream), address);
    // Set before start, because accepted reads the name or the starting key from it.
    peer->query = query;
    peer->start(std::move(request));
}
