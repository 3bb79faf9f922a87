#include "platform/common/continue_run.h"

#include <cstdio>

#include "console/cells.h"
#include "console/console.h"
#include "console/frame.h"
#include "console/vk.h"
#include "game/keylog.h"
#include "game/state.h"
#include "platform/common/recordings.h"
#include "platform/common/run_options.h"

std::string continuedLog(const char* chosen, std::string& problem) {
    if (chosen && *chosen) return chosen;
    const std::filesystem::path folder = recordingFolder();
    if (folder.empty()) {
        problem = "no kept recording to continue: the environment names no folder for them";
        return "";
    }
    const std::filesystem::path newest = newestRecording(folder);
    if (newest.empty()) problem = "no kept recording to continue in '" + folder.string() + "'";
    return newest.string();
}

long replayUnseen(int width, int height, bool (*takeRedraw)()) {
    long replayed = playbackOffset();
    // Each press reads at least one record, so this ends. The playback puts the recorded key in
    // place of F12, which itself means nothing.
    while (isPlayingBack()) {
        const long before = playbackOffset();
        dispatchKey(VK_F12, true);
        dispatchKey(VK_F12, false);
        if (isPlayingBack())
            replayed = playbackOffset();
        else if (before >= 0)
            replayed = before;
        // A frame's size only places the camera and the popups, which every paint places anew:
        // built for a window of no size, a frame draws next to nothing, and keeps the rest.
        if (takeRedraw()) {
            buildFrame(0, 0);
            vertexBatch.clear();
        }
    }
    buildFrame(width, height);
    vertexBatch.clear();
    return replayed;
}

void findContinuedLog(RunOptions& options, std::string& log) {
    std::string problem;
    log = continuedLog(options.keyLog, problem);
    options.keyLog = log.c_str();
    if (!problem.empty()) std::fprintf(stderr, "dusklin: %s; a new game starts instead\n", problem.c_str());
}

void beginWindowRun(const RunOptions& options, const std::string& continuedLog, bool (*takeRedraw)()) {
    if (options.continueRun && isPlayingBack()) {
        const long replayed = replayUnseen(clientWidth(), clientHeight(), takeRedraw);
        requestRedraw();
        if (!options.noRecord) resumeRunRecording(continuedLog, replayed);
        return;
    }
    if (!options.noRecord) beginRunRecording(options.recordFile, currentSeed);
}
