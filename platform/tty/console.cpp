// The frame loop and the console operations in a terminal.
#include "console/console.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "console/capture.h"
#include "console/cells.h"
#include "console/frame.h"
#include "console/raster.h"
#include "console/vk.h"
#include "platform/common/cell_grid.h"
#include "platform/common/recordings.h"
#include "platform/common/run_options.h"
#include "platform/common/stop_signals.h"
#include "platform/tty/keys.h"
#include "platform/tty/overlays.h"
#include "platform/tty/shell.h"
#include "platform/tty/terminal.h"

static std::string title = "Roguelike";
static int columns = 1, rows = 1;
static bool redrawPending = true, outputPending = false, quitPending = false, prefixPending = false;
static bool tooSmall = false;
static bool ctrlHeld = false;
static CellGrid grid;

void setWindowTitle(const char* text) { title = text ? text : ""; }
void requestRedraw() { redrawPending = true; }
void requestQuit() { quitPending = true; }
bool isKeyDown(int virtualKey) { return virtualKey == VK_CONTROL && ctrlHeld; }
int clientWidth() { return columns * cellWidth(); }
int clientHeight() { return rows * cellHeight(); }

uint32_t currentTimeMs() { return firstSeedOrClockMs(); }

void writeDebugText(const char* text) {
    // Held until the end of the game when standard error is the terminal (holdMessages).
    static const bool enabled = std::getenv("DUSKLIN_DEBUG") != nullptr;
    if (enabled) std::fputs(text, stderr);
}

static void captureIfOn() {
    if (!frameCaptureOn) return;
    Picture picture;
    paintPicture(picture, clientWidth(), clientHeight(), vertexBatch);
    captureFrame(picture, nextCaptureFileName().c_str());
}

// Every picture the game asks for is made, as its sight and map memory grow at each paint; only
// the last of those made while keys were waiting goes out to the terminal.
static void composeFrame() {
    redrawPending = false;
    terminalSize(columns, rows);
    tooSmall = columns < minimumColumns || rows < minimumRows;
    outputPending = true;
    if (tooSmall) return;
    buildFrame(clientWidth(), clientHeight());
    readGrid(grid, vertexBatch, clientWidth(), clientHeight());
    captureIfOn();
    vertexBatch.clear();
}

static void output() {
    outputPending = false;
    if (tooSmall) {
        drawMessage("Dusklin needs a terminal of " + std::to_string(minimumColumns) + " x " +
                    std::to_string(minimumRows) + " or more (this is " + std::to_string(columns) + " x " +
                    std::to_string(rows) + "); make it larger to go on.");
        return;
    }
    const bool hint = !prefixPending && helpHintShownNow();
    if (!prefixPending && !hint) {
        drawGrid(grid);
        return;
    }
    // The overlay goes on a copy: the next output, without a new frame, may not want it.
    CellGrid shown = grid;
    overlayStatusLine(shown, prefixPending ? prefixPendingText() : helpHintText());
    drawGrid(shown);
}

// Down and up as a keyboard gives them, Ctrl held around the key when it comes with Ctrl.
static void press(int vk, bool ctrl) {
    if (ctrl) {
        ctrlHeld = true;
        dispatchKey(VK_CONTROL, true);
    }
    dispatchKey(vk, true);
    dispatchKey(vk, false);
    if (ctrl) {
        ctrlHeld = false;
        dispatchKey(VK_CONTROL, false);
    }
    reportRecordingFailure();
}

// After Esc, a sequence curses did not know, or Alt with a key, is dropped whole: read as keys
// its Esc would quit the game.
static bool droppedSequence() {
    timeout(0);
    const int next = getch();
    if (next == 27) ungetch(next);  // Esc twice in quick succession is two presses
    const bool dropped = next != ERR && next != 27;
    if (next == '[' || next == 'O') {
        // Parameters and intermediates up to the final byte.
        for (int c = getch(); c != ERR; c = getch())
            if (next == 'O' || (c >= 0x40 && c <= 0x7E)) break;
    }
    timeout(1000);
    return dropped;
}

static bool inputGone() {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) == 1 && (input.revents & (POLLHUP | POLLERR | POLLNVAL));
}

static void handleCode(int code) {
    TtyKey key = translateKey(code);
    if (key.kind == TtyKey::Resize) {
        forgetScreen();
        composeFrame();
        return;
    }
    if (key.kind == TtyKey::Game && key.vk == VK_ESCAPE && !key.ctrl && droppedSequence()) return;
    if (key.kind == TtyKey::Prefix) {
        // The prefix twice cancels it.
        prefixPending = !prefixPending;
        outputPending = true;
        return;
    }
    if (key.kind != TtyKey::Game) return;
    if (prefixPending) {
        prefixPending = false;
        outputPending = true;
        if (key.vk == VK_ESCAPE) return;
        key.ctrl = true;
    }
    // A picture too small to see is no place to play; Esc still quits.
    if (tooSmall && key.vk != VK_ESCAPE) return;
    press(key.vk, key.ctrl);
    if (redrawPending && !quitPending) composeFrame();
}

void runFrameLoop() {
    beginRun();
    composeFrame();
    timeout(1000);  // the wait wakes now and then to see whether a stop signal came
    while (!quitPending && !stopSignal()) {
        if (outputPending || redrawPending) {
            // Keys that wait are handled first: a window too paints once its queue is empty.
            timeout(0);
            const int code = getch();
            timeout(1000);
            if (code != ERR) {
                handleCode(code);
                continue;
            }
            if (redrawPending) composeFrame();
            output();
        }
        const int code = getch();
        if (code == ERR) {
            if (inputGone()) quitPending = true;
            continue;
        }
        handleCode(code);
    }
}
