#include "platform/headless/trace.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "characters/characters_local.h"
#include "game/keylog.h"
#include "game/state.h"
#include "platform/headless/headless.h"
#include "platform/headless/keynames.h"
#include "platform/headless/state_json.h"

static std::FILE* traceFile = nullptr;
static std::string traceName;

// The played-back log's records, read alongside the game's playback: a playback press shows
// only the neutral key, so the trace reads the record it released from its own copy.
static std::vector<unsigned char> logRecords;
static std::size_t nextRecord = 0;
static bool wasPlayingBack = false;

// The record this playback press released, as the game's playback reads it; null when the log
// was used up.
static Json replayedKey() {
    if (nextRecord >= logRecords.size()) return nullptr;
    KeyPress key{logRecords[nextRecord++], false};
    if (key.vk == ctrlMarker) {
        if (nextRecord >= logRecords.size()) return nullptr;
        key = {logRecords[nextRecord++], true};
    }
    return keyPressName(key);
}

static void pressStartingTraced(const KeyPress&) {
    wasPlayingBack = isPlayingBack();
    // A press that takes no turn says nothing; the lines of the last turn are not its own.
    linesSaidThisTurn.clear();
}

template <typename Walker>
static Json walkerLine(const Walker& w) {
    return Json::array({w.position.x, w.position.y, guardStateName(w.state)});
}

static bool pressDoneTraced(const KeyPress& pressed) {
    Json line;
    line["key"] = keyPressName(pressed);
    if (wasPlayingBack) line["replayed"] = replayedKey();
    line["player"] = pointJson(game.player);
    line["life"] = game.life;
    line["loot"] = game.loot;
    Json guards = Json::array(), captains = Json::array(), phantoms = Json::array(), said = Json::array();
    for (const Guard& g : guardList) guards.push_back(walkerLine(g));
    for (const Captain& c : captainList) captains.push_back(walkerLine(c));
    for (const Phantom& p : phantomList) phantoms.push_back(pointJson(p.position));
    for (const SpokenLine& l : linesSaidThisTurn)
        said.push_back({l.speaker.x, l.speaker.y, gameText(l.text)});
    line["guards"] = guards;
    line["captains"] = captains;
    line["phantoms"] = phantoms;
    line["said"] = said;
    // The press that found the log used up, or a recorded Esc that would have quit.
    if (wasPlayingBack && !isPlayingBack()) line["playbackEnded"] = true;
    const std::string text = line.dump() + "\n";
    // Flushed line by line, so that a run that breaks off leaves the trace up to its last press.
    if (std::fwrite(text.data(), 1, text.size(), traceFile) != text.size() || std::fflush(traceFile) != 0) {
        runError = "cannot write the trace '" + traceName + "'";
        return false;
    }
    return true;
}

bool startTrace(const std::string& fileName, const std::string& name, const std::string& keyLog) {
    traceFile = std::fopen(fileName.c_str(), "wb");
    if (!traceFile) return false;
    traceName = name;
    logRecords.clear();
    nextRecord = 0;
    if (!keyLog.empty()) {
        std::ifstream log(keyLog, std::ios::binary);
        logRecords.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
        logRecords.erase(
            logRecords.begin(),
            logRecords.begin() + std::min<std::ptrdiff_t>(keyLogHeaderSize, std::ssize(logRecords)));
    }
    pressStarting = pressStartingTraced;
    pressDone = pressDoneTraced;
    return true;
}

bool finishTrace() {
    pressStarting = nullptr;
    pressDone = nullptr;
    if (!traceFile) return true;
    const bool closed = std::fclose(traceFile) == 0;
    traceFile = nullptr;
    return closed;
}
