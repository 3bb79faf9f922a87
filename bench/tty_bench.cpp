// The terminal front end's paint on a 100 x 40 terminal over a 1000-key replay: the bytes each
// key sends to the terminal against a full repaint of the screen, and the time of reading the
// frame back, diffing it and writing it out against the headless paint of the same frame.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/play.h"
#include "bench/probes.h"
#include "bench/thief_keys.h"
#include "console/console.h"
#include "console/frame.h"
#include "console/vk.h"
#include "game/state.h"
#include "platform/common/cell_grid.h"
#include "platform/headless/headless.h"
#include "platform/tty/terminal.h"
#include "view/view.h"

namespace {

constexpr int ttyKeys = 1000, ttyColumns = 100, ttyRows = 40;
constexpr uint32_t ttySeed = 1;

// The thief's keys, chosen one at a time as he sees what each did.
std::vector<KeyPress> thiefKeys() {
    startRun(ttySeed, {});
    script.width = ttyColumns * 16;
    script.height = ttyRows * 16;
    gameMain("");
    Thief thief;
    resetThief(thief, ttySeed);
    std::vector<KeyPress> keys;
    while (keys.size() < std::size_t(ttyKeys)) {
        KeyPress key{'R', true};
        if (game.gameOver)
            forgetGoal(thief);
        else
            key = keyFor(thief, nextMove(thief));
        keys.push_back(key);
        pressAlone(key);
    }
    return keys;
}

FILE* terminalOut = nullptr;
long bytesSoFar = 0;
long sent() {
    std::fflush(terminalOut);
    struct stat info {};
    fstat(fileno(terminalOut), &info);
    const long now = long(info.st_size) - bytesSoFar;
    bytesSoFar = long(info.st_size);
    return now;
}

std::vector<long> keyBytes, fullBytes;
std::vector<int64_t> headlessNs, readNs, ttyNs;
CellGrid grid;

bool onPaint() {
    // The headless paint of this frame again (a paint only repeats the sight it already has),
    // then what the terminal adds: the read back, the diff and the output.
    int64_t start = nowNs();
    buildFrame(lastFrame.width, lastFrame.height);
    headlessNs.push_back(nowNs() - start);
    start = nowNs();
    readGrid(grid, vertexBatch, lastFrame.width, lastFrame.height);
    readNs.push_back(nowNs() - start);
    drawGrid(grid);
    ttyNs.push_back(nowNs() - start);
    keyBytes.push_back(sent());
    if (keyBytes.size() % 50 == 0) {
        forgetScreen();
        drawGrid(grid);
        fullBytes.push_back(sent());
    }
    return true;
}

double mean(const std::vector<int64_t>& values) {
    double sum = 0;
    for (int64_t v : values) sum += double(v);
    return values.empty() ? 0 : sum / double(values.size());
}

template <typename T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? T{} : values[values.size() / 2];
}

void BM_TerminalPaint(benchmark::State& state) {
    static const std::vector<KeyPress> keys = thiefKeys();
    for (auto _ : state) {
        terminalOut = std::tmpfile();
        FILE* in = std::fopen("/dev/null", "r");
        if (!terminalOut || !in ||
            !startTerminalOn(terminalOut, in, "xterm-256color", ttyColumns, ttyRows, true)) {
            state.SkipWithError("no curses screen on a file");
            return;
        }
        bytesSoFar = 0;
        sent();
        keyBytes.clear();
        fullBytes.clear();
        headlessNs.clear();
        ttyNs.clear();
        readNs.clear();
        startRun(ttySeed, keys);
        script.width = ttyColumns * 16;
        script.height = ttyRows * 16;
        framePainted = onPaint;
        gameMain("");
        framePainted = nullptr;
        endTerminalOn();
        std::fclose(terminalOut);
        std::fclose(in);
    }
    const double perKey = double(median(std::vector<long>(keyBytes.begin() + 1, keyBytes.end())));
    const double full = double(median(fullBytes));
    // Means: a paint's cost is what the replay's paints cost together.
    const double headless = mean(headlessNs), tty = mean(ttyNs);
    state.counters["key_bytes"] = perKey;
    state.counters["full_bytes"] = full;
    state.counters["paint_us"] = headless / 1000.0;
    state.counters["tty_extra_us"] = tty / 1000.0;
    state.counters["read_back_us"] = mean(readNs) / 1000.0;
    char label[240];
    std::snprintf(
        label, sizeof label,
        "median %.0f bytes a key, a full repaint %.0f: 1/%.0f (target 1/10: %s); read back + diff + "
        "output %.0f us, %.2fx the headless paint of %.0f us (target 2x: %s); with the frame's own "
        "drawing %.2fx",
        perKey, full, full / std::max(perKey, 1.0), perKey * 10 <= full ? "met" : "MISSED", tty / 1000.0,
        tty / headless, headless / 1000.0, tty <= 2 * headless ? "met" : "MISSED",
        (headless + tty) / headless);
    state.SetLabel(label);
}
BENCHMARK(BM_TerminalPaint)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
