// The browser front end: the console operations over Emscripten's HTML5 calls, each frame's
// vertex batch drawn by WebGL into the page's canvas, or by the software picture where the
// browser has no WebGL. The page's own parts live in page.js, which the calls below reach
// through the Module object.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "console/capture.h"
#include "console/cells.h"
#include "console/console.h"
#include "console/frame.h"
#include "console/raster.h"
#include "console/vk.h"
#include "game/checkpoint.h"
#include "game/keylog.h"
#include "game/replay.h"
#include "game/run_events.h"
#include "game/seed_text.h"
#include "game/state.h"
#include "platform/web/keymap.h"
#include "platform/web/webgl_frame.h"
#include "view/view.h"

namespace {

// The run is recorded into the in-memory file system; the page downloads it from there.
constexpr const char* recordPath = "/run.log";
constexpr const char* downloadPath = "/download.log";

int width = 1, height = 1;  // as a window before it is first sized
bool redrawPending = false, quitPending = false;
bool loopPaused = false;
bool runOver = false;
// What isKeyDown reports: the keys held and Ctrl as of the event being handled.
bool held[256];
bool eventCtrl = false;
std::optional<uint32_t> firstSeed;

// A replayed run is watched before it is played: the page moves through its key presses, each
// replayed without a picture but the last, and the game goes on live, and recorded, once the
// player takes over. Checkpoints every so many presses keep a seek short.
constexpr int checkpointEvery = 256;
struct Viewer {
    bool on = false;
    KeyLogData log;  // its keys up to the one that ends the playback
    RunEvents run;
    std::vector<Checkpoint> checkpoints;  // before press 0, checkpointEvery, 2 * checkpointEvery ...
    int position = 0;                     // presses played
};
Viewer viewer;
// The presses replayed before the player took over: the run's recording starts with them, so
// that its download replays all of it.
std::vector<uint8_t> replayedLog;
// A run the page kept from an earlier visit, to go on with: replayed without pictures, then live.
KeyLogData continued;
bool continuing = false;

// Without WebGL every frame is the software picture, copied into the canvas.
bool webGl = false;
Picture picture;
std::vector<uint8_t> canvasPixels;

}  // namespace

EM_JS(void, pageSetTitle, (const char* text), { document.title = UTF8ToString(text); });
EM_JS(void, pageFitCanvas, (int* w, int* h), {
    const size = Module.fitCanvas();
    HEAP32[w >> 2] = size[0];
    HEAP32[h >> 2] = size[1];
});
EM_JS(void, pageShowFrame, (const uint8_t* rgba, int w, int h),
      { Module.showFrame(HEAPU8.subarray(rgba, rgba + 4 * w * h), w, h); });
EM_JS(void, pageFramePainted, (), { Module.framesPainted++; });
EM_JS(void, pageOfferFile, (const char* path, const char* type),
      { Module.offerFile(UTF8ToString(path), UTF8ToString(type)); });
EM_JS(void, pageRunOver, (), { Module.runOver(); });
EM_JS(void, pageDebugText, (const char* text), { console.debug(UTF8ToString(text)); });
EM_JS(void, pagePlaybackWarning, (const char* text, int replaying),
      { Module.playbackWarning(UTF8ToString(text), replaying != 0); });
EM_JS(void, pageViewerOpened, (), { Module.viewerOpened(); });
EM_JS(void, pageViewerEvent, (int key, int turn, const char* kind, const char* text),
      { Module.viewerEvent(key, turn, UTF8ToString(kind), UTF8ToString(text)); });
EM_JS(void, pageDrawing, (const char* how), { Module.drawing = UTF8ToString(how); });
EM_JS(void, pageGameSeed, (uint32_t seed), { Module.gameSeed(seed >>> 0); });

namespace {

// The software picture of the batch last drawn, as RGBA rows from the top, which a canvas takes.
const uint8_t* softwareFrame() {
    paintPicture(picture, width, height, vertexBatch);
    // The picture's rows start at the bottom; the canvas wants the top row first, with alpha.
    canvasPixels.resize(4 * std::size_t(width) * std::size_t(height));
    uint8_t* out = canvasPixels.data();
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = pixelAt(picture, x, y);
            *out++ = p[0];
            *out++ = p[1];
            *out++ = p[2];
            *out++ = 255;
        }
    return canvasPixels.data();
}

void paintFrame() {
    redrawPending = false;
    if (width <= 0 || height <= 0) return;
    // The batch stays as built until the next paint: Save frame draws it again in software.
    buildFrame(width, height);
    if (webGl) {
        drawBatchWebGl(width, height);
        pageFramePainted();
    } else {
        pageShowFrame(softwareFrame(), width, height);
    }
    if (frameCaptureOn && !viewer.on) {
        if (webGl) paintPicture(picture, width, height, vertexBatch);
        // A browser has no working directory to fill, so each captured file is handed over.
        const std::string name = nextCaptureFileName();
        if (captureFrame(picture, name.c_str())) pageOfferFile(name.c_str(), "image/bmp");
    }
}

// Paints what a redraw request outside a key event asks for, once the events queued now are
// handled; then the loop rests until the next request.
void frameTick() {
    if (redrawPending) paintFrame();
    emscripten_pause_main_loop();
    loopPaused = true;
}

// The page's size, in whole cells, as a window's size report; it paints at once.
void resized() {
    pageFitCanvas(&width, &height);
    if (width > 0 && height > 0) paintFrame();
}

// What a program does once its loop has ended: the key logs are closed, and nothing more runs.
void endRun() {
    // The page outlives the run, so it shows the state the run ended in.
    if (redrawPending) paintFrame();
    runOver = true;
    emscripten_cancel_main_loop();
    closeKeyLogs();
    pageRunOver();
}

// The page shows the seed of the game being played, and keeps it in its address.
void tellSeed() {
    static std::optional<uint32_t> told;
    if (told == currentSeed) return;
    told = currentSeed;
    pageGameSeed(currentSeed);
}

void pressKey(int vk, bool down) {
    dispatchKey(vk, down);
    if (quitPending) endRun();
    tellSeed();
}

EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* event, void*) {
    if (runOver || viewer.on) return EM_FALSE;  // the page takes the keys now
    if (browserKeepsKey(event->code, event->ctrlKey, event->altKey, event->metaKey)) return EM_FALSE;
    const int vk = virtualKeyOf(event->key, event->code);
    if (vk <= 0 || vk >= 256) return EM_FALSE;
    const bool down = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
    eventCtrl = event->ctrlKey;
    held[vk] = down;
    pressKey(vk, down);  // a held key's repeats arrive as more key-downs
    // A typed character follows its key-down, as a window's message loop translates it.
    const char* key = event->key;
    if (down && !runOver && !event->ctrlKey && key[0] > ' ' && key[0] < 127 && key[1] == 0)
        dispatchChar(key[0]);
    // The player's sight is worked out as a frame is painted, and what he sees he remembers,
    // so every key gets its frame before the next one, however fast the keys come.
    if (redrawPending && !runOver) paintFrame();
    return EM_TRUE;  // the browser does not act on a key the game has taken
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    if (!runOver) resized();
    return EM_FALSE;
}

// The run at the state after that many presses, painted: from the nearest checkpoint before
// it, unless the run is already between that checkpoint and it.
void seekViewer(int key) {
    key = std::clamp(key, 0, int(viewer.log.keys.size()));
    // Keys a live run appended have their checkpoints taken as they are first played.
    const int from = std::min(key / checkpointEvery, int(viewer.checkpoints.size()) - 1) * checkpointEvery;
    if (viewer.position < from || viewer.position > key) {
        restoreCheckpoint(viewer.checkpoints[std::size_t(from / checkpointEvery)]);
        viewer.position = from;
    }
    while (viewer.position < key) {
        replayKey(viewer.log.keys[std::size_t(viewer.position++)]);
        if (viewer.position % checkpointEvery == 0 &&
            int(viewer.checkpoints.size()) == viewer.position / checkpointEvery)
            viewer.checkpoints.push_back(takeCheckpoint());
    }
    paintFrame();
    tellSeed();
}

// The whole run replayed once, for its events and its checkpoints; then the page has it.
void openViewer() {
    viewer.run = gatherRunEvents(viewer.log);
    viewer.log.keys.resize(std::size_t(viewer.run.keys));
    startReplay(viewer.log.seed);
    viewer.checkpoints.clear();
    for (int i = 0;; ++i) {
        if (i % checkpointEvery == 0) viewer.checkpoints.push_back(takeCheckpoint());
        if (i == int(viewer.log.keys.size())) break;
        replayKey(viewer.log.keys[std::size_t(i)]);
    }
    // The first picture is the run's start, not its end.
    restoreCheckpoint(viewer.checkpoints.front());
    viewer.position = 0;
    for (const RunEvent& event : viewer.run.events)
        pageViewerEvent(event.key, event.turn, eventKindName(event.kind), describeEvent(event).c_str());
    pageViewerOpened();
}

std::vector<uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The log at path as playbackProblem names it, for the page's line: by its path, which is its
// file's name; a link that gives no file's name has none the player knows, so it is the link's.
std::string logName(const char* path, bool fromLink) {
    return fromLink ? std::string("the link's key log") : std::string("the key log '") + path + "'";
}

}  // namespace

void runFrameLoop() {
    // The page may have put the log in a folder of its own to give it its file's name; captured
    // frames go to the root, where they cannot overwrite the log being played.
    chdir("/");
    // Recording waits for the first game, which only gameMain can seed; a watched run's waits for
    // the player to take over.
    if (continuing) {
        replayedLog = keyLogBytes(continued, replayLog(continued));
        startRecording(recordPath, continued.seed);
    } else if (!viewer.on) {
        startRecording(recordPath, currentSeed);
    }
    tellSeed();
    if (viewer.on) openViewer();
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    resized();  // shown and sized: the first picture
    // Never returns: the page's events drive everything from here on.
    emscripten_set_main_loop(frameTick, 0, EM_TRUE);
}

void setWindowTitle(const char* text) { pageSetTitle(text ? text : ""); }

void requestRedraw() {
    redrawPending = true;
    if (loopPaused && !runOver) {
        loopPaused = false;
        emscripten_resume_main_loop();
    }
}

void requestQuit() { quitPending = true; }

bool isKeyDown(int virtualKey) {
    if (virtualKey == VK_CONTROL) return eventCtrl;
    return virtualKey > 0 && virtualKey < 256 && held[virtualKey];
}

uint32_t currentTimeMs() {
    // Only gameMain asks the clock, once, for the first seed; the page's seed answers that.
    if (firstSeed) {
        const uint32_t seed = *firstSeed;
        firstSeed.reset();
        return seed;
    }
    return uint32_t(uint64_t(emscripten_date_now()));
}

int clientWidth() { return width; }
int clientHeight() { return height; }

void writeDebugText(const char* text) { pageDebugText(text); }

extern "C" {

// Writes the run so far as a key log to downloadPath for the page; returns its size in bytes.
EMSCRIPTEN_KEEPALIVE int dusklin_write_run_log() {
    // A watched run so far is the log's own first records.
    std::vector<uint8_t> log = viewer.on ? keyLogBytes(viewer.log, viewer.position) : readFile(recordPath);
    if (log.size() < std::size_t(keyLogHeaderSize)) return 0;
    if (!viewer.on && !replayedLog.empty())
        log.insert(log.begin() + keyLogHeaderSize, replayedLog.begin() + keyLogHeaderSize, replayedLog.end());
    std::FILE* file = std::fopen(downloadPath, "wb");
    if (!file) return 0;
    const bool written = std::fwrite(log.data(), 1, log.size(), file) == log.size();
    return std::fclose(file) == 0 && written ? int(log.size()) : 0;
}

// A key press from the page's own controls, for the keys a browser keeps for itself (Ctrl+N
// opens a window); it is played and recorded as if typed.
EMSCRIPTEN_KEEPALIVE void dusklin_press_key(int virtualKey, int ctrl) {
    if (runOver || viewer.on || virtualKey <= 0 || virtualKey >= 256) return;
    eventCtrl = ctrl != 0;
    pressKey(virtualKey, true);
    if (!runOver) pressKey(virtualKey, false);
    eventCtrl = false;
    if (redrawPending && !runOver) paintFrame();
}

// The watched run: its length in key presses, the presses played, a move to another press (the
// state after that many, painted), and the player taking over from there.
EMSCRIPTEN_KEEPALIVE int dusklin_viewer_length() { return viewer.on ? int(viewer.log.keys.size()) : -1; }
EMSCRIPTEN_KEEPALIVE int dusklin_viewer_position() { return viewer.position; }
// The game's turns after that many presses.
EMSCRIPTEN_KEEPALIVE int dusklin_viewer_turn(int key) {
    if (key <= 0 || key > int(viewer.run.steps.size())) return 0;
    return viewer.run.steps[std::size_t(key - 1)].turn;
}
EMSCRIPTEN_KEEPALIVE int dusklin_viewer_seek(int key) {
    if (viewer.on) seekViewer(key);
    return viewer.position;
}
// The whole run replayed from its start without a picture, as a seek replays the keys it skips,
// for the page's benchmark; the game is then at the run's end. Returns the presses replayed.
EMSCRIPTEN_KEEPALIVE int dusklin_viewer_replay_all() {
    if (!viewer.on) return 0;
    viewer.position = replayLog(viewer.log);
    return viewer.position;
}
// A live run's next key, watched: the run is one press longer. Returns its length.
EMSCRIPTEN_KEEPALIVE int dusklin_viewer_append(int virtualKey, int ctrl) {
    if (!viewer.on || virtualKey <= 0 || virtualKey >= 256) return dusklin_viewer_length();
    viewer.log.keys.push_back({virtualKey, ctrl != 0});
    return int(viewer.log.keys.size());
}
// The game's turns now, which a live run's page tells its spectators' list.
EMSCRIPTEN_KEEPALIVE int dusklin_turns() { return gameTurns; }
EMSCRIPTEN_KEEPALIVE void dusklin_viewer_take_over() {
    if (!viewer.on) return;
    viewer.on = false;
    // The recording holds the presses played so far, as the playback's records.
    replayedLog = keyLogBytes(viewer.log, viewer.position);
    startRecording(recordPath, viewer.log.seed);
}

// The frame on the canvas as the software picture draws it, RGBA rows from the top, for Save
// frame; its size is the canvas's.
EMSCRIPTEN_KEEPALIVE const uint8_t* dusklin_software_frame() {
    return width > 0 && height > 0 ? softwareFrame() : nullptr;
}

// What the page says of a file of that many bytes named so before it hands it over, in the words
// the headless program uses; empty when it is not too large.
EMSCRIPTEN_KEEPALIVE const char* dusklin_size_problem(const char* fileName, double size) {
    static std::string text;
    text = playbackSizeProblem(logName(fileName, false), static_cast<unsigned long long>(size));
    return text.c_str();
}

// The canvas's least size in pixels for the game's layout to show whole; the page scales a larger
// canvas down on a smaller screen rather than cut it off.
EMSCRIPTEN_KEEPALIVE int dusklin_layout_width() { return layoutCells().x * cellWidth(); }
EMSCRIPTEN_KEEPALIVE int dusklin_layout_height() { return layoutCells().y * cellHeight(); }

// True while a picture is owed; the page's tests wait for it to be painted.
EMSCRIPTEN_KEEPALIVE int dusklin_paint_pending() { return redrawPending ? 1 : 0; }
}

// The page passes --seed N, or --log and the path of a key log it has put into the file system
// (any name, even one like an option), after --link when the log came from a link that gives no
// file's name, or --continue and the path of the run it kept.
int main(int argc, char** argv) {
    const char* keyLog = "";
    bool fromLink = false;
    for (int i = 1; i < argc; ++i) {
        uint32_t seed = 0;
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc && parseSeed(argv[i + 1], seed)) {
            firstSeed = seed;
            ++i;
        } else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            keyLog = argv[++i];
        } else if (std::strcmp(argv[i], "--continue") == 0 && i + 1 < argc) {
            const std::vector<uint8_t> bytes = readFile(argv[++i]);
            continuing = parseKeyLog(bytes.data(), bytes.size(), continued);
            if (continuing) firstSeed = continued.seed;
        } else if (std::strcmp(argv[i], "--link") == 0) {
            fromLink = true;
        } else {
            keyLog = argv[i];
        }
    }
    if (*keyLog) {
        // The log is read here and played by the viewer; the game starts as for its seed.
        const std::vector<uint8_t> bytes = readFile(keyLog);
        const std::string name = logName(keyLog, fromLink);
        std::string warning = playbackSizeProblem(name, bytes.size());
        if (warning.empty()) {
            warning = playbackProblem(keyLog, name);
            if (parseKeyLog(bytes.data(), bytes.size(), viewer.log)) {
                viewer.on = true;
                firstSeed = viewer.log.seed;
            }
        } else {
            warning += "; a new game starts instead";
        }
        if (!warning.empty()) pagePlaybackWarning(warning.c_str(), viewer.on);
    }
    vertexBatch.reserve(vertexBatchReserve);
    webGl = startWebGl("#screen");
    pageDrawing(webGl ? "webgl" : "software");
    return gameMain("");
}
