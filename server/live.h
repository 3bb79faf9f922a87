// Live runs over WebSocket: a player's page sends its key log as it is played, header first and
// then each key record; spectators receive the header, the keys so far and then each new one.
// On a store that several instances share, keys reach the other instances' spectators through
// the store; otherwise they go from the player to the spectators in this process.
//
// The spectator's side of /api/live/ID?from=N, in the order it comes:
//   a text message {"type": "hello", "id", "name", "seed", "keys", "turns", "watchers", "started",
//                   "ended"}
//   a binary message: the log's 8-byte header
//   binary messages: a 32-bit little-endian key number, then the records of that key and those
//                    after it; the first is key N, and each follows on from the one before
//   text messages {"type": "watchers", "watchers"} whenever the count changes
//   a text message {"type": "end", "keys"} and a normal close once the player has gone
#pragma once

// Asio uses std::exchange without including <utility>.
// clang-format off
#include <utility>
#include <boost/asio.hpp>
// clang-format on
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/store.h"

struct LiveLimits {
    int watchersPerRun = 1000;
    int runsPerAddress = 4;       // live at once, from one client address
    int spectatorBufferKb = 256;  // sent to a spectator but not yet taken; past it he is dropped
};

class LiveHub;
std::shared_ptr<LiveHub> makeLiveHub(boost::asio::io_context& io, Store& store, const LiveLimits& limits);

// The runs being played now: id, name, seed, keys, turns, watchers, started.
nlohmann::ordered_json liveList(LiveHub& hub);
// A run, live or ended, and its log so far.
std::optional<std::pair<LiveEntry, std::string>> liveRunOf(LiveHub& hub, int64_t id);
nlohmann::ordered_json liveJson(const LiveEntry& entry);

// Takes over a connection whose request asks for a WebSocket: /api/live?name=NAME for a player,
// /api/live/ID[?from=N] for a spectator.
void startLive(LiveHub& hub, boost::beast::tcp_stream stream,
               boost::beast::http::request<boost::beast::http::string_body> request,
               const std::string& address, const std::map<std::string, std::string>& query);
