/*
 * Serves the game's page and a JSON API over HTTP, and takes in run logs whose replays decide
 * whether they are accepted. runServer opens the port, starts the verifier threads and lets four
 * threads run one io_context; Listener hands each accepted socket to a Session on its own strand.
 * A Session reads a request, routes it, answers and then reads the next, or passes the connection
 * to the live hub for a WebSocket. A submitted log is stored as pending, and its Session waits on
 * a timer that a verifier cuts short when the verdict is in. Sessions share the store, the rate
 * limit, the page folder and the hub through Shared, so what they change there needs its own
 * locking.
 */
#include "server/http.h"

// Asio uses std::exchange without including <utility>.
// clang-format off
#include <utility>
#include <boost/asio.hpp>
// clang-format on
#include <algorithm>
#include <array>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/headless/headless.h"
#include "server/live.h"
#include "server/runs.h"
#include "server/verdict_json.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

namespace {

// One line per problem, never more: an operator greps them.
void logLine(const std::string& what) { std::fprintf(stderr, "dusklin-server: %s\n", what.c_str()); }

// The replays: a few threads that each claim a pending run, replay it and record the verdict, and
// the requests waiting for those verdicts.
struct Verifiers {
    // The mutex guards stopping and waiting. The store is used outside it, so a long replay does
    // not hold up await or forget.
    Store& store;
    ReplayLimits limits;
    std::mutex mutex;
    std::condition_variable work;
    bool stopping = false;
    // Callbacks by run id; one run can have several, as when the same log is submitted twice while
    // it is pending.
    std::map<int64_t, std::vector<std::function<void()>>> waiting;
    std::vector<std::thread> threads;

    Verifiers(Store& s, const ReplayLimits& l, int count) : store(s), limits(l) {
        for (int i = 0; i < count; ++i) threads.emplace_back([this] { loop(); });
    }
    // Joining waits for a replay already under way to return. The flag is set under the mutex so
    // that a thread cannot test it, miss the notification and then go to sleep.
    ~Verifiers() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        work.notify_all();
        for (std::thread& t : threads) t.join();
    }

    // Takes no lock, so a notification sent just before a thread starts to wait can be missed; the
    // one-second limit on that wait bounds the delay.
    void wake() { work.notify_one(); }

    // `done` runs on a verifier thread once the run is no longer pending here; the waiter also
    // polls, for runs that another instance verifies.
    void await(int64_t id, std::function<void()> done) {
        std::lock_guard lock(mutex);
        waiting[id].push_back(std::move(done));
    }
    // Drops the callbacks of the run for all its waiters, not just the caller's. The others still
    // learn the verdict through their own polling.
    void forget(int64_t id) {
        std::lock_guard lock(mutex);
        waiting.erase(id);
    }

    // One thread's work: verify a run, tell its waiters, and go straight on to the next while
    // there are any. It sleeps just when nothing was found or the store threw.
    void loop() {
        for (;;) {
            int64_t verified = 0;
            bool found = false;
            try {
                // The callback notes the id, since verifyOne itself returns just whether it found
                // a run.
                found = store.verifyOne([&](int64_t id, const std::string& log) {
                    verified = id;
                    return replayInChild(log, limits);
                });
            } catch (const std::exception& e) {
                // found is still false here, so after an exception the thread falls through to the
                // wait below instead of retrying at once in a tight loop.
                logLine(std::string("cannot verify a run: ") + e.what());
            }
            std::vector<std::function<void()>> done;
            std::unique_lock lock(mutex);
            if (stopping) return;
            if (found) {
                // The callbacks are moved out under the lock and run after it is released, so one
                // that is slow or calls await does not block the other threads. Erasing the entry
                // makes each run once.
                if (auto w = waiting.find(verified); w != waiting.end()) {
                    done = std::move(w->second);
                    waiting.erase(w);
                }
                lock.unlock();
                for (auto& d : done) d();
                continue;
            }
            // Nothing pending: wait for a submission, or look again in a while for runs left
            // pending by an instance that died.
            work.wait_for(lock, std::chrono::seconds(1));
            if (stopping) return;
        }
    }
};

// At most `perMinute` submissions from one address in any minute.
struct RateLimit {
    // Zero or less switches the limit off.
    int perMinute;
    std::mutex mutex;
    // Times of accepted submissions, oldest first. retryAfter leaves no deque empty: if it drops
    // the old times down to none, the new one goes in, as perMinute is above zero there. The
    // clean-up relies on this when it calls back().
    std::map<std::string, std::deque<Clock::time_point>> recent;

    // 0 when the submission may go in, else the seconds until it may.
    int retryAfter(const std::string& address) {
        if (perMinute <= 0) return 0;
        const auto now = Clock::now();
        std::lock_guard lock(mutex);
        // Keeps the map from growing with addresses seen once: past 10000 of them, those whose
        // newest submission is a minute old are dropped.
        if (recent.size() > 10000)
            std::erase_if(recent, [&](auto& r) { return r.second.back() + std::chrono::minutes(1) <= now; });
        auto& times = recent[address];
        while (!times.empty() && times.front() + std::chrono::minutes(1) <= now) times.pop_front();
        if (int(times.size()) < perMinute) {
            times.push_back(now);
            return 0;
        }
        // The oldest submission has to age out first. With a limit of 3 and submissions at 0, 10
        // and 20 seconds, a fourth at 30.5 has 29.5 seconds to go, rounded up to 30; rounding down
        // would invite a retry that is refused again. Refused tries are not recorded and so do not
        // lengthen the wait.
        const auto wait =
            std::chrono::ceil<std::chrono::seconds>(times.front() + std::chrono::minutes(1) - now);
        return std::max(1, int(wait.count()));
    }
};

// One instance, owned by runServer and used by reference from the io threads. The references must
// outlive io.run.
struct Shared {
    const ServerConfig& config;
    Store& store;
    Verifiers& verifiers;
    RateLimit rateLimit;
    fs::path pageRoot;  // canonical; empty when there is no page
    LiveHub& live;
};

// POST /api/live/ID/submit: a live run's log, submitted as a run.
std::optional<int64_t> liveSubmission(std::string_view path);

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX and '+' of a URL's query or path; nullopt for a broken escape.
std::optional<std::string> urlDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Two digits must follow the percent sign. "%41" becomes 4 * 16 + 1 = 65, 'A'; "%4" at
            // the end of the text is refused.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            out += plusIsSpace && text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

using Query = std::map<std::string, std::string>;

// Splits at '&' and '=' before decoding, so an escaped %26 or %3D stays part of its value. Empty
// parts are skipped, a key without '=' gets an empty value, and the last of several equal keys
// wins. One broken escape refuses the whole query. The result owns its strings and does not depend
// on the request.
std::optional<Query> parseQuery(std::string_view query) {
    Query q;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (part.empty()) continue;
        const std::size_t eq = part.find('=');
        auto key = urlDecode(part.substr(0, eq), true);
        auto value = urlDecode(eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1), true);
        if (!key || !value) return std::nullopt;
        q[*key] = *value;
    }
    return q;
}

std::optional<uint32_t> parseSeedText(const std::string& text) {
    // Ten digits at most keep stoull from throwing; the range test then sorts out what does not
    // fit, so 4294967295 passes and 4294967296 does not.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long long v = std::stoull(text);
    if (v > 0xffffffffull) return std::nullopt;
    return uint32_t(v);
}

std::optional<int64_t> parseId(std::string_view text) {
    // Eighteen digits fit in an int64_t whatever they are, so stoll cannot overflow. Signs and
    // spaces are refused, leading zeros are not.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::stoll(std::string(text));
}

const char* contentType(const fs::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".js") return "text/javascript; charset=utf-8";
    if (ext == ".css") return "text/css; charset=utf-8";
    // Browsers compile WebAssembly while it downloads just when it comes with this type.
    if (ext == ".wasm") return "application/wasm";
    if (ext == ".json") return "application/json";
    if (ext == ".png") return "image/png";
    if (ext == ".log") return "application/octet-stream";
    return "application/octet-stream";
}

// The file under the page's folder that a request's path names: no "..", nothing that leads out
// through a symbolic link, regular files only.
std::optional<fs::path> pageFile(const fs::path& root, std::string_view path) {
    if (root.empty() || path.empty() || path[0] != '/') return std::nullopt;
    auto decoded = urlDecode(path, false);
    // Checked after decoding, so that an escaped character is treated like a plain one. A zero
    // byte would end the name early when the file is opened, and a backslash separates folders on
    // Windows.
    if (!decoded || decoded->find('\0') != std::string::npos || decoded->find('\\') != std::string::npos)
        return std::nullopt;
    fs::path relative;
    std::string_view rest = *decoded;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part == "..") return std::nullopt;
        if (part.empty() || part == ".") continue;
        relative /= std::string(part);
    }
    // A path ending in '/' names a folder's index: "/" gives index.html and "/a/" gives
    // a/index.html.
    if (decoded->back() == '/') relative /= "index.html";
    std::error_code error;
    // Resolves symbolic links and fails for a file that does not exist. The root must be canonical
    // as well, as runServer makes it, for the comparison below to hold.
    const fs::path real = fs::canonical(root / relative, error);
    if (error || !fs::is_regular_file(real, error)) return std::nullopt;
    // Compares whole path components, not characters: with the root /srv/page, the file
    // /srv/page2/x differs at the second component, though its text begins the same.
    const auto [r, f] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (r != root.end()) return std::nullopt;
    return real;
}

constexpr std::size_t maxBody = std::size_t(maxPlaybackBytes);

// One connection, handled as a chain of asynchronous steps with one request at a time. Each
// handler holds a shared_ptr to the session, which lives until no step is left to hold it. The
// handlers run on the socket's strand, so the members need no lock, although several threads run
// the io_context. Code on other threads must post to that strand.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, Shared& shared)
        : stream_(std::move(socket)), shared_(shared), timer_(stream_.get_executor()) {}

    // Kept out of the constructor because shared_from_this needs an owning shared_ptr to exist
    // already. The address is taken without its port, so connections from one host share a rate
    // limit, as do those whose address cannot be read.
    void start() {
        beast::error_code error;
        const auto endpoint = stream_.socket().remote_endpoint(error);
        address_ = error ? "unknown" : endpoint.address().to_string();
        readHeader();
    }

private:
    using Request = http::request<http::string_body>;
    beast::tcp_stream stream_;
    Shared& shared_;
    // Kept across requests: a read may take in bytes beyond the current message, and these belong
    // to the next one.
    beast::flat_buffer buffer_;
    // Holds the current request until readHeader replaces it. Answers take their version and
    // keep-alive from it, so it must stay through the wait for a verdict.
    std::optional<http::request_parser<http::string_body>> parser_;
    asio::steady_timer timer_;
    std::string address_;
    int64_t waitingFor_ = 0;
    Clock::time_point waitEnd_;
    bool duplicate_ = false;
    std::size_t drained_ = 0;

    std::chrono::seconds timeout() const { return std::chrono::seconds(shared_.config.clientTimeoutSeconds); }

    void readHeader() {
        // A parser reads a single message, so each request on a kept connection gets a fresh one.
        // Views from targetPath and targetQuery into the old one end here.
        parser_.emplace();
        parser_->body_limit(maxBody);
        parser_->header_limit(16 * 1024);
        // The whole request within the time allowed: a client that trickles bytes is cut off too.
        stream_.expires_after(timeout());
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code e, std::size_t) { self->onHeader(e); });
    }

    void tooLarge() {
        sendError(http::status::payload_too_large,
                  "the log is more than " + std::to_string(maxBody) + " bytes", true);
    }

    void onHeader(beast::error_code error) {
        // A Content-Length past the bound fails here, before any of the body is read.
        if (error == http::error::body_limit) return tooLarge();
        if (error) return closeOnError(error);
        const Request& req = parser_->get();
        if (beast::websocket::is_upgrade(req) &&
            (targetPath() == "/api/live" || targetPath().starts_with("/api/live/"))) {
            if (!parser_->is_done())
                return sendError(http::status::bad_request, "a WebSocket request has no body", true);
            // Parsed before the request is released to the live hub, since the target it views
            // goes with it.
            auto query = parseQuery(targetQuery());
            if (!query) return sendError(http::status::bad_request, "a malformed query", true);
            // The connection is the live run's or the spectator's from here on.
            return startLive(shared_.live, std::move(stream_), parser_->release(), address_, *query);
        }
        if (req.method() == http::verb::post &&
            (targetPath() == "/api/runs" || liveSubmission(targetPath()))) {
            // Tested before the body is read, so a refused log is not taken in. The submission
            // counts from here, even if its name or log is refused later.
            if (const int wait = shared_.rateLimit.retryAfter(address_)) {
                auto res = errorResponse(http::status::too_many_requests,
                                         "more than " + std::to_string(shared_.config.submitsPerMinute) +
                                             " submissions a minute from one address");
                res.set(http::field::retry_after, std::to_string(wait));
                return send(std::move(res), true);
            }
        }
        // True for a request without a body, such as a plain GET.
        if (parser_->is_done()) return handle();
        // Such a client holds its body back until it gets the interim answer. The handler captures
        // go to keep it alive until the write is done.
        if (beast::iequals(req[http::field::expect], "100-continue")) {
            auto go =
                std::make_shared<http::response<http::empty_body>>(http::status::continue_, req.version());
            http::async_write(stream_, *go,
                              [self = shared_from_this(), go](beast::error_code e, std::size_t) {
                                  if (e) return self->closeOnError(e);
                                  self->readBody();
                              });
            return;
        }
        readBody();
    }

    void readBody() {
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code e, std::size_t) { self->onBody(e); });
    }

    void onBody(beast::error_code error) {
        // A chunked body, whose size no header gives, fails once it passes the bound.
        if (error == http::error::body_limit) return tooLarge();
        if (error) return closeOnError(error);
        handle();
    }

    void closeOnError(beast::error_code error) {
        // Timeouts and malformed requests are logged; a client that closes or resets the
        // connection is ordinary and passes silently.
        if (error == beast::error::timeout)
            logLine("client " + address_ + " timed out");
        else if (error != http::error::end_of_stream && error != asio::error::connection_reset &&
                 error != asio::error::eof && error != asio::error::operation_aborted)
            logLine("bad request from " + address_ + ": " + error.message());
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    // The view points into the parser's request, still percent-encoded, and is good until the
    // parser is replaced or released.
    std::string_view targetPath() const {
        const auto t = parser_->get().target();
        const std::string_view target(t.data(), t.size());
        return target.substr(0, target.find('?'));
    }
    std::string_view targetQuery() const {
        const auto t = parser_->get().target();
        const std::string_view target(t.data(), t.size());
        const std::size_t q = target.find('?');
        return q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
    }

    http::response<http::string_body> jsonResponse(http::status status, const Json& body) {
        http::response<http::string_body> res(status, parser_->get().version());
        // Content that changes, such as a pending run or the scores, must not come out of a cache.
        res.set(http::field::content_type, "application/json");
        res.set(http::field::cache_control, "no-store");
        res.body() = body.dump() + "\n";
        res.prepare_payload();
        return res;
    }
    http::response<http::string_body> errorResponse(http::status status, const std::string& why) {
        return jsonResponse(status, Json{{"error", why}});
    }
    void sendError(http::status status, const std::string& why, bool close = false) {
        send(errorResponse(status, why), close);
    }

    // Sends one answer and then either reads the next request or closes. Pass close when the
    // request's body may be unread, since its remaining bytes would otherwise be taken for the
    // next request.
    template <class Body>
    void send(http::response<Body>&& response, bool close = false) {
        // The response lives on the heap and is captured by the handler, because async_write just
        // refers to it and returns before it is sent.
        auto res = std::make_shared<http::response<Body>>(std::move(response));
        res->keep_alive(!close && parser_->get().keep_alive());
        res->set(http::field::server, "dusklin-server");
        // A fresh allowance for the write: reading the body and waiting for a replay may have used
        // up the one set in readHeader.
        stream_.expires_after(timeout());
        http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code e, std::size_t) {
            if (e) return self->closeOnError(e);
            if (!res->keep_alive()) {
                beast::error_code ignored;
                self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                // Closed with a refused body still coming in, the socket would be reset, and the
                // client, still sending, would lose the answer before it read it.
                self->stream_.expires_after(std::chrono::seconds(5));
                return self->drain();
            }
            self->readHeader();
        });
    }

    // Reads and drops what the client still sends, for a few seconds and a bounded amount.
    void drain() {
        // The five seconds set by send cover the whole drain, since they are not renewed here.
        // Reading ends at the client's close, at that limit or past twice maxBody.
        auto chunk = std::make_shared<std::array<char, 16384>>();
        stream_.async_read_some(asio::buffer(*chunk),
                                [self = shared_from_this(), chunk](beast::error_code e, std::size_t n) {
                                    self->drained_ += n;
                                    if (e || self->drained_ > 2 * maxBody) return self->stream_.close();
                                    self->drain();
                                });
    }

    // An exception thrown while routing, from the store for instance, becomes a log line and a 500
    // that closes the connection, instead of leaving io.run and ending the thread.
    void handle() {
        try {
            route();
        } catch (const std::exception& e) {
            logLine(std::string("request failed: ") + e.what());
            sendError(http::status::internal_server_error, "the server could not answer", true);
        }
    }

    // The order of the tests matters. The two submission paths come before the rule that the rest
    // of the API is read with GET or HEAD, and a live submission also comes before the general
    // /api/live/ case, which would take "ID/submit" for a bad id and answer 404. What is left
    // after the API is a file of the page.
    void route() {
        const Request& req = parser_->get();
        const std::string_view path = targetPath();
        auto query = parseQuery(targetQuery());
        if (!query) return sendError(http::status::bad_request, "a malformed query");
        const bool get = req.method() == http::verb::get || req.method() == http::verb::head;
        if (path == "/api/runs") {
            if (req.method() != http::verb::post)
                return sendError(http::status::method_not_allowed, "use POST");
            return submit(*query);
        }
        if (const auto id = liveSubmission(path)) {
            if (req.method() != http::verb::post)
                return sendError(http::status::method_not_allowed, "use POST");
            return submitLive(*id);
        }
        if (path.starts_with("/api/") && !get) return sendError(http::status::method_not_allowed, "use GET");
        if (path == "/api/daily") {
            // Read once, so that the date and the seed agree even when midnight passes between the
            // two.
            const std::string date = todayUtc();
            return send(jsonResponse(http::status::ok, Json{{"date", date}, {"seed", dailySeed(date)}}));
        }
        if (path == "/api/scores") return scores(*query);
        if (path == "/api/live") return send(jsonResponse(http::status::ok, liveList(shared_.live)));
        if (path.starts_with("/api/live/")) {
            // Both prefixes, here and for the stored runs below, are 10 characters long:
            // "/api/live/7/log" leaves "7/log", and without its last 4 characters "7". A bad id
            // and an unknown run get the same 404.
            std::string_view rest = path.substr(10);
            const bool wantLog = rest.ends_with("/log");
            if (wantLog) rest.remove_suffix(4);
            const auto id = parseId(rest);
            const auto run = id ? liveRunOf(shared_.live, *id) : std::nullopt;
            if (!run) return sendError(http::status::not_found, "no such live run");
            if (!wantLog) return send(jsonResponse(http::status::ok, liveJson(run->first)));
            http::response<http::string_body> res(http::status::ok, req.version());
            res.set(http::field::content_type, "application/octet-stream");
            res.set(http::field::cache_control, "no-store");
            res.set(http::field::content_disposition,
                    "attachment; filename=\"live-" + std::to_string(*id) + ".log\"");
            res.body() = run->second;
            res.prepare_payload();
            return send(std::move(res));
        }
        if (path.starts_with("/api/runs/")) {
            std::string_view rest = path.substr(10);
            const bool wantLog = rest.ends_with("/log");
            if (wantLog) rest.remove_suffix(4);
            const auto id = parseId(rest);
            if (!id) return sendError(http::status::not_found, "no such run");
            if (wantLog) {
                const auto log = shared_.store.log(*id);
                if (!log) return sendError(http::status::not_found, "no such run");
                http::response<http::string_body> res(http::status::ok, req.version());
                res.set(http::field::content_type, "application/octet-stream");
                res.set(http::field::content_disposition,
                        "attachment; filename=\"run-" + std::to_string(*id) + ".log\"");
                res.body() = *log;
                res.prepare_payload();
                return send(std::move(res));
            }
            const auto entry = shared_.store.run(*id);
            if (!entry) return sendError(http::status::not_found, "no such run");
            return send(jsonResponse(http::status::ok, entryJson(*entry)));
        }
        if (path.starts_with("/api/") || path == "/api")
            return sendError(http::status::not_found, "no such API");
        if (!get) return sendError(http::status::method_not_allowed, "use GET");
        return staticFile(path);
    }

    void staticFile(std::string_view path) {
        // A watch link is the page, whose files sit beside it.
        std::string mapped(path);
        if (path.starts_with("/watch/")) {
            const std::string_view rest = path.substr(7);
            // "/watch/12" gives the page itself, while "/watch/app.js" asks for "/app.js", because
            // the page's relative links resolve under /watch/. "/watch/" becomes "/" and so the
            // index.
            mapped = parseId(rest) ? "/index.html" : "/" + std::string(rest);
        }
        const auto file = pageFile(shared_.pageRoot, mapped);
        if (!file) return sendError(http::status::not_found, "not found");
        http::file_body::value_type body;
        beast::error_code error;
        body.open(file->c_str(), beast::file_mode::scan, error);
        if (error) return sendError(http::status::not_found, "not found");
        const Request& req = parser_->get();
        // HEAD gets the length the file would have, without its contents.
        if (req.method() == http::verb::head) {
            http::response<http::empty_body> res(http::status::ok, req.version());
            res.set(http::field::content_type, contentType(*file));
            res.content_length(body.size());
            return send(std::move(res));
        }
        http::response<http::file_body> res(std::piecewise_construct, std::make_tuple(std::move(body)),
                                            std::make_tuple(http::status::ok, req.version()));
        res.set(http::field::content_type, contentType(*file));
        // Lets a browser keep the file but makes it ask again before using it, so a rebuilt page
        // is picked up.
        res.set(http::field::cache_control, "no-cache");
        res.prepare_payload();
        send(std::move(res));
    }

    void scores(const Query& query) {
        uint32_t seed = 0;
        // A seed takes precedence when the query names both. The seed 0 is a valid one, so a query
        // with neither is an error and not a default.
        if (auto s = query.find("seed"); s != query.end()) {
            const auto parsed = parseSeedText(s->second);
            if (!parsed)
                return sendError(http::status::bad_request, "a seed is a number from 0 to 4294967295");
            seed = *parsed;
        } else if (auto d = query.find("daily"); d != query.end()) {
            if (!validDate(d->second)) return sendError(http::status::bad_request, "a date is YYYY-MM-DD");
            seed = dailySeed(d->second);
        } else {
            return sendError(http::status::bad_request, "name a seed=N or a daily=YYYY-MM-DD");
        }
        std::vector<RunEntry> runs = shared_.store.runsOfSeed(seed);
        rankBoard(runs);
        // Made an array explicitly: a seed without runs must answer [], where an untouched Json
        // would print null.
        Json board = Json::array();
        for (const RunEntry& r : runs) board.push_back(entryJson(r));
        send(jsonResponse(http::status::ok, board));
    }

    void submit(const Query& query) {
        const auto name = query.find("name");
        if (name == query.end() || !validName(name->second))
            return sendError(http::status::bad_request,
                             "a name is 1 to 24 letters, digits, spaces, '-' or '_'");
        submitLog(name->second, parser_->get().body());
    }

    void submitLive(int64_t id) {
        const auto run = liveRunOf(shared_.live, id);
        if (!run) return sendError(http::status::not_found, "no such live run");
        // The log is still growing until the run has ended, so it cannot be judged yet.
        if (!run->first.ended) return sendError(http::status::conflict, "the live run is still being played");
        submitLog(run->first.name, run->second);
    }

    // Common end of both kinds of submission. The log's hash goes to the store with it; a log the
    // store does not report as fresh is a duplicate, answered with 200 instead of 201, and waits
    // just if its run is still pending.
    void submitLog(const std::string& name, const std::string& log) {
        const AddedRun added = shared_.store.addPending(name, sha256Hex(log), log);
        if (added.entry.id == 0) {
            logLine("cannot store a run");
            return sendError(http::status::service_unavailable, "the run could not be stored");
        }
        duplicate_ = !added.fresh;
        waitingFor_ = added.entry.id;
        // As long as the replay may take, and a little more for the queue.
        waitEnd_ = Clock::now() + std::chrono::seconds(2 * shared_.config.replay.cpuSeconds + 30);
        if (added.entry.status == "pending") {
            // Weak, so an entry in the waiting map does not keep a session alive; during the wait
            // the timer's handler does that. The callback runs on a verifier thread, and the
            // cancel is posted to the session's strand because the timer must not be touched from
            // two threads.
            std::weak_ptr<Session> weak = weak_from_this();
            shared_.verifiers.await(waitingFor_, [weak] {
                if (auto self = weak.lock())
                    asio::post(self->stream_.get_executor(), [self] { self->timer_.cancel(); });
            });
            shared_.verifiers.wake();
        }
        // Reads the status again after the callback is registered, which catches a verdict that
        // came in between the two.
        checkRun();
    }

    // Asks the store for the verdict every 250 ms, or sooner when a verifier cancels the timer,
    // until the run is judged or waitEnd_ has passed. Answers once: 202 while still pending, 400
    // with the reason for a refused run, otherwise 201, or 200 for a duplicate.
    void checkRun() {
        const auto entry = shared_.store.run(waitingFor_);
        if (!entry) return sendError(http::status::internal_server_error, "the run went missing");
        if (entry->status == "pending") {
            if (Clock::now() >= waitEnd_) {
                shared_.verifiers.forget(waitingFor_);
                return send(jsonResponse(http::status::accepted, entryJson(*entry)));
            }
            timer_.expires_after(std::chrono::milliseconds(250));
            // The error is ignored on purpose: a cancelled timer means that a verdict is ready,
            // and both cases lead to the same check.
            timer_.async_wait([self = shared_from_this()](beast::error_code) { self->checkRun(); });
            return;
        }
        if (entry->status == "refused") {
            Json body{{"error", entry->verdict.refusal}, {"id", entry->id}};
            return send(jsonResponse(http::status::bad_request, body));
        }
        send(jsonResponse(duplicate_ ? http::status::ok : http::status::created, entryJson(*entry)));
    }
};

// Accepts connections one after another. The pending handler holds the shared_ptr, so the listener
// lives on although runServer keeps no pointer to it.
class Listener : public std::enable_shared_from_this<Listener> {
public:
    Listener(asio::io_context& io, tcp::acceptor& acceptor, Shared& shared)
        : io_(io), acceptor_(acceptor), shared_(shared) {}
    void accept() {
        // The strand becomes the executor of the new socket, and through it of the session's
        // stream and timer. A failed accept is logged and the next one started; just a cancelled
        // one ends the loop.
        acceptor_.async_accept(asio::make_strand(io_),
                               [self = shared_from_this()](beast::error_code e, tcp::socket socket) {
                                   if (e == asio::error::operation_aborted) return;
                                   if (e)
                                       logLine("cannot accept a connection: " + e.message());
                                   else
                                       std::make_shared<Session>(std::move(socket), self->shared_)->start();
                                   self->accept();
                               });
    }

private:
    asio::io_context& io_;
    tcp::acceptor& acceptor_;
    Shared& shared_;
};

std::optional<int64_t> liveSubmission(std::string_view path) {
    if (!path.starts_with("/api/live/") || !path.ends_with("/submit")) return std::nullopt;
    // Cuts the 10 characters of the prefix and the 7 of the suffix: "/api/live/42/submit" has 19,
    // which leaves 2 for "42". In "/api/live/submit" the two overlap, the length wraps to a huge
    // one, and parseId refuses the "submit" it is given.
    return parseId(path.substr(10, path.size() - 10 - 7));
}

}  // namespace

// Blocks until SIGINT or SIGTERM and then returns 0, or returns 2 at once when it cannot listen.
// The port is opened before the verifier threads start, so a failure leaves nothing to stop.
int runServer(const ServerConfig& config, Store& store) {
    asio::io_context io;
    beast::error_code error;
    const auto address = asio::ip::make_address(config.host, error);
    if (error) {
        logLine("cannot listen on '" + config.host + "': not an address");
        return 2;
    }
    tcp::acceptor acceptor(io);
    const tcp::endpoint endpoint(address, config.port);
    acceptor.open(endpoint.protocol(), error);
    // Each step runs just if those before it succeeded, so the message below names the first
    // failure. The address option has to be set before bind to have an effect.
    if (!error) acceptor.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        logLine("cannot listen on " + config.host + ":" + std::to_string(config.port) + ": " +
                error.message());
        return 2;
    }

    std::error_code fsError;
    fs::path pageRoot = fs::canonical(config.page, fsError);
    if (fsError || !fs::is_directory(pageRoot, fsError)) {
        logLine("no page in '" + config.page.string() + "' (make web builds it); serving the API only");
        // An empty root makes pageFile refuse what it is asked, so page requests get 404 while the
        // API works.
        pageRoot.clear();
    }

    // Declared after io and so destroyed before it: the threads are joined while the executors
    // their callbacks post to still exist.
    Verifiers verifiers(store, config.replay, config.workers);
    const auto live = makeLiveHub(io, store, config.live);
    // Built in place, as the mutex inside RateLimit can be neither copied nor moved.
    Shared shared{config, store, verifiers, RateLimit{config.submitsPerMinute, {}, {}}, pageRoot, *live};
    std::make_shared<Listener>(io, acceptor, shared)->accept();

    asio::signal_set stops(io, SIGINT, SIGTERM);
    // Stopping makes io.run return on the pool's threads without waiting for open connections.
    stops.async_wait([&](beast::error_code, int) { io.stop(); });

    // Asked of the socket and not the configuration, so that port 0 prints the port the system
    // chose. An IPv6 address needs brackets in a URL, or its colons would run into the port's.
    const auto bound = acceptor.local_endpoint();
    std::string host = bound.address().to_string();
    if (bound.address().is_v6()) host = "[" + host + "]";
    std::printf("dusklin-server: serving http://%s:%u/ with %s and %d workers\n", host.c_str(), bound.port(),
                config.databaseName.c_str(), config.workers);
    // Output to a pipe or file is buffered, and the line would otherwise not appear while the
    // server runs.
    std::fflush(stdout);

    // Store calls block for a moment each, so a few threads share the connections.
    const int threads = 4;
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is the fourth, through its own io.run below.
    for (int i = 1; i < threads; ++i) pool.emplace_back([&] { io.run(); });
    io.run();
    for (std::thread& t : pool) t.join();
    return 0;
}
