// The console operations of the headless front end.
#include "console/console.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "console/frame.h"
#include "console/vk.h"
#include "game/keylog.h"
#include "game/state.h"
#include "platform/common/stop_signals.h"
#include "platform/headless/headless.h"

Script script;
Frame lastFrame;
bool (*framePainted)() = nullptr;
void (*pressStarting)(const KeyPress& key) = nullptr;
bool (*pressDone)(const KeyPress& key) = nullptr;
std::string runError;

static std::string title = "Roguelike";
static int width = 1, height = 1;  // as a window before it is first sized
static bool redrawRequested = false;
static bool quitRequested = false;
static std::set<int> keysHeld;

void setWindowTitle(const char* text) { title = text ? text : ""; }
void requestRedraw() { redrawRequested = true; }
void requestQuit() { quitRequested = true; }
bool isKeyDown(int virtualKey) { return keysHeld.count(virtualKey) != 0; }
int clientWidth() { return width; }
int clientHeight() { return height; }

uint32_t currentTimeMs() {
    if (script.seed) return *script.seed;
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}

void writeDebugText(const char* text) {
    static const bool wanted = std::getenv("DUSKLIN_DEBUG") != nullptr;
    if (wanted) std::fputs(text, stderr);
}

static bool paint() {
    redrawRequested = false;
    buildFrame(width, height);
    lastFrame.width = width;
    lastFrame.height = height;
    // Handed over, not copied: the batch is the frame's largest part, and as a window's drawing
    // leaves it empty, so does this.
    lastFrame.vertices.swap(vertexBatch);
    vertexBatch.clear();
    return !framePainted || framePainted();
}

// Down and up as a keyboard delivers them, Ctrl around the key when it is held with it; the
// picture follows once the press is over, as a window's paint waits for an empty queue.
static bool press(const KeyPress& key) {
    if (stopSignal()) return false;
    if (pressStarting) pressStarting(key);
    if (key.ctrl) {
        keysHeld.insert(VK_CONTROL);
        dispatchKey(VK_CONTROL, true);
    }
    keysHeld.insert(key.vk);
    dispatchKey(key.vk, true);
    keysHeld.erase(key.vk);
    dispatchKey(key.vk, false);
    if (key.ctrl) {
        keysHeld.erase(VK_CONTROL);
        dispatchKey(VK_CONTROL, false);
    }
    if (pressDone && !pressDone(key)) return false;
    if (quitRequested) return false;
    return !redrawRequested || paint();
}

static void playScript() {
    // Each press consumes at least one byte of the log, so this ends; the press that finds the
    // log used up ends the playback, which leaves every scripted key live.
    if (script.playBackLog)
        while (isPlayingBack())
            if (!press({neutralKey, false})) return;
    for (const KeyPress& key : script.keys)
        if (!press(key)) return;
}

void runFrameLoop() {
    // Shown and sized: the first picture.
    width = script.width;
    height = script.height;
    if (!paint()) return;
    if (!script.recordPath.empty() && !startRecording(script.recordPath.c_str(), currentSeed)) {
        runError = "cannot write the key log '" + script.recordName + "' (" + recordingOpenProblem() + ")";
        return;
    }
    playScript();
    // A log that lost keys would replay another run, so it must not pass for this one.
    int error = 0;
    if (runError.empty() && takeRecordingFailure(error))
        runError = "cannot write the key log '" + script.recordName + "': " + std::strerror(error);
}
