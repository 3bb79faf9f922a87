/*
 * Drives the game without a window: keys go through dispatchKey to the registered handler, and the
 * fake console's counters tell whether a repaint or a quit was asked for. startRun must come
 * first, since it registers the handlers.
 */
#include "tests/key_driver.h"

#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/frame.h"
#include "console/vk.h"
#include "game/keys.h"
#include "tests/fake_console.h"
#include "tests/game_reset.h"
#include "view/view.h"

namespace {

struct Size {
    int width, height;
};
Size paintSize{driverWidth, driverHeight};
// Kept apart from paintSize because setPaintSize does not paint; popups stay where the older size
// put them until the next paint.
Size lastPainted = paintSize;

}  // namespace

void startRun() {
    resetGameGlobals();
    setKeyHandler(handleKey);
    setPaintHandler(drawMapView);
    // A size chosen earlier with setPaintSize survives a new run.
    lastPainted = paintSize;
}

void setPaintSize(int width, int height) { paintSize = {width, height}; }

void paintWindow() {
    buildFrame(paintSize.width, paintSize.height);
    lastPainted = paintSize;
}

bool pressKey(int vk, bool ctrl) {
    const int redraws = fakeConsole.redraws;
    if (ctrl) {
        fakeConsole.ctrlDown = true;
        dispatchKey(VK_CONTROL, true);
    }
    dispatchKey(vk, true);
    dispatchKey(vk, false);
    if (ctrl) {
        fakeConsole.ctrlDown = false;
        dispatchKey(VK_CONTROL, false);
    }
    // The counter is compared with its value before the press, so several requests still give one
    // paint. After a quit nothing is painted.
    if (fakeConsole.redraws == redraws || fakeConsole.quits != 0) return false;
    paintWindow();
    return true;
}

bool quitRequested() { return fakeConsole.quits != 0; }

void requireInvariants(const InvariantInput& input, const char* where, int64_t keyNumber) {
    InvariantInput checked = input;
    checked.width = lastPainted.width;
    checked.height = lastPainted.height;
    const std::vector<std::string> broken = brokenInvariants(checked);
    if (broken.empty()) return;
    std::fprintf(stderr, "%s, after key %lld:\n", where, static_cast<long long>(keyNumber));
    for (const std::string& line : broken) std::fprintf(stderr, "  %s\n", line.c_str());
    std::abort();
}
