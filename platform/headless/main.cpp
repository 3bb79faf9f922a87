// dusklin-headless: the game run as a window would run it, with key presses from the command
// line and the picture, the state and the key log written to files.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "console/capture.h"
#include "console/console.h"
#include "console/raster.h"
#include "game/keylog.h"
#include "game/seed_text.h"
#include "platform/common/png_file.h"
#include "platform/headless/headless.h"
#include "platform/headless/keynames.h"
#include "platform/headless/log_files.h"
#include "platform/headless/outputs.h"
#include "platform/headless/state_json.h"
#include "platform/headless/trace.h"

namespace fs = std::filesystem;

static const char* const usage =
    "usage: dusklin-headless [options] [KEYLOG]\n"
    "  KEYLOG              play this key log back to its end (one neutral key press per record), then\n"
    "                      press the --keys; a regular file of at most %ld bytes\n"
    "  --seed N            seed of the first game when no KEYLOG is given (default: the time)\n"
    "  --keys \"K K ...\"    key presses: virtual-key names without VK_ (UP, NUMPAD5, ESCAPE, SPACE, F1,\n"
    "                      ADD ...), letters A-Z and digits 0-9 as themselves, Ctrl+ before a key held\n"
    "                      with Ctrl, #NN for a raw code in decimal; names are case-insensitive;\n"
    "                      \"-\" reads them from standard input as --keys-file does\n"
    "  --keys-file F       key presses from file F: the same names, separated by spaces or newlines,\n"
    "                      \"# ...\" a comment to the end of the line\n"
    "  --size WxH          client size in pixels (default 1024x768)\n"
    "  --screenshot F.png  the last painted frame, as PNG\n"
    "  --frames DIR        every painted frame, as DIR/frame0000.png, frame0001.png ...\n"
    "  --state F.json      the state after the last key, as JSON (\"-\" for standard output)\n"
    "  --write-log F       record the run as a key log (header with the first game's seed)\n"
    "  --trace F.jsonl     one JSON line per key press: key (with replayed: the key log's key, null\n"
    "                      once the log is used up), player, life, loot, guards, captains and\n"
    "                      phantoms as [x, y, state] or [x, y], said as [x, y, text] for every line\n"
    "                      said in the press's turn\n"
    "  --help, --version\n"
    "The key log is played by pressing F12 once per record and once more to end the playback, so\n"
    "every --keys press is live. F3 writes dusklin0000.bmp ... into the working directory.\n"
    "The game's keys by name: move NUMPAD1-4 NUMPAD6-9 (or UP DOWN LEFT RIGHT HOME END PRIOR NEXT,\n"
    "or 7 8 9 U O J K L), wait NUMPAD5 CLEAR or I, act without a step Ctrl+ a direction, pick a\n"
    "lock with 1-9, SPACE messages, F1 help, F2 characters, Ctrl+N new game, Ctrl+R restart,\n"
    "ESCAPE quit.\n";

struct Options {
    std::string keyLog, screenshot, framesDir, state, writeLog, trace;
};

static int fail(const std::string& problem) {
    std::fprintf(stderr, "dusklin-headless: %s\n", problem.c_str());
    return 2;
}

// Keys from a file or standard input, appended to the script; "" when they were read.
static std::string readKeyText(std::istream& in, const std::string& source) {
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return "cannot read the keys from " + source;
    std::string bad;
    int line = 0;
    const auto keys = parseKeyText(text.str(), bad, line);
    if (!keys) return "unknown key name '" + bad + "' on line " + std::to_string(line) + " of " + source;
    script.keys.insert(script.keys.end(), keys->begin(), keys->end());
    return "";
}

// Positive sizes only: a zero size is a minimised window, which never paints.
static bool parseSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    const std::string w = text.substr(0, x), h = text.substr(x + 1);
    for (const std::string* part : {&w, &h})
        if (part->empty() || part->size() > 5 || part->find_first_not_of("0123456789") != std::string::npos)
            return false;
    width = std::stoi(w);
    height = std::stoi(h);
    return width >= 1 && height >= 1 && width <= maxClientSize && height <= maxClientSize;
}

static std::string frameName(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%04d.png", n);
    return name;
}

static Options options;
static int framesWritten = 0;

static Picture pictureOf(const Frame& frame) {
    Picture picture;
    paintPicture(picture, frame.width, frame.height, frame.vertices);
    return picture;
}

static bool savePng(const std::string& fileName, const Picture& picture) {
    return writePng(fileName.c_str(), picture) == PngResult::Ok;
}

static bool onPaint() {
    const bool wantFrame = !options.framesDir.empty();
    if (!wantFrame && !frameCaptureOn) return true;
    const Picture picture = pictureOf(lastFrame);
    if (wantFrame) {
        const std::string path = (fs::path(options.framesDir) / frameName(framesWritten)).string();
        if (!writeFileAtomically(path, [&](const std::string& name) { return savePng(name, picture); })) {
            runError = "cannot write the frame '" + path + "'";
            return false;
        }
        ++framesWritten;
    }
    if (frameCaptureOn) {
        // A capture file that cannot be created only skips that frame, as in a window.
        captureFrame(picture, nextCaptureFileName().c_str());
    }
    return true;
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        const bool takesValue = arg == "--seed" || arg == "--keys" || arg == "--keys-file" ||
                                arg == "--size" || arg == "--screenshot" || arg == "--frames" ||
                                arg == "--state" || arg == "--write-log" || arg == "--trace";
        if (takesValue) {
            if (i + 1 >= argc) return fail("option " + arg + " needs a value");
            value = argv[++i];
        }
        if (arg == "--help") {
            std::printf(usage, maxPlaybackBytes);
            return 0;
        } else if (arg == "--version") {
            std::printf("dusklin-headless %s\n", DUSKLIN_VERSION);
            return 0;
        } else if (arg == "--seed") {
            uint32_t seed = 0;
            if (!parseSeed(value.c_str(), seed))
                return fail("malformed seed '" + value + "' (expected 0 to 4294967295)");
            script.seed = seed;
        } else if (arg == "--keys" && value == "-") {
            if (const std::string problem = readKeyText(std::cin, "standard input"); !problem.empty())
                return fail(problem);
        } else if (arg == "--keys-file") {
            std::ifstream file(value, std::ios::binary);
            std::error_code error;
            if (!file || fs::is_directory(value, error))
                return fail("cannot read the keys file '" + value + "'");
            if (const std::string problem = readKeyText(file, "'" + value + "'"); !problem.empty())
                return fail(problem);
        } else if (arg == "--keys") {
            std::string bad;
            const auto keys = parseKeyPresses(value, bad);
            if (!keys) return fail("unknown key name '" + bad + "'");
            script.keys.insert(script.keys.end(), keys->begin(), keys->end());
        } else if (arg == "--size") {
            if (!parseSize(value, script.width, script.height))
                return fail("malformed size '" + value + "' (expected WxH, 1 to " +
                            std::to_string(maxClientSize) + " pixels each)");
        } else if (arg == "--screenshot") {
            options.screenshot = value;
        } else if (arg == "--frames") {
            options.framesDir = value;
        } else if (arg == "--state") {
            options.state = value;
        } else if (arg == "--write-log") {
            options.writeLog = value;
        } else if (arg == "--trace") {
            options.trace = value;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return fail("unknown option '" + arg + "' (try --help)");
        } else if (!options.keyLog.empty()) {
            return fail("more than one key log given: '" + options.keyLog + "' and '" + arg + "'");
        } else {
            options.keyLog = arg;
        }
    }

    if (!options.keyLog.empty()) {
        const LogCheck check = checkPlaybackLog(options.keyLog);
        if (check.refusal == LogRefusal::notAFile)
            return fail("cannot read the key log '" + options.keyLog + "' (it is " + check.kind +
                        ", not a file)");
        if (check.refusal == LogRefusal::unreadable)
            return fail("cannot read the key log '" + options.keyLog + "'");
        if (check.refusal == LogRefusal::tooLong)
            return fail("the key log '" + options.keyLog + "' has " + std::to_string(check.size) +
                        " bytes, more than the " + std::to_string(maxPlaybackBytes) + " (its header and " +
                        std::to_string(maxPlaybackKeyBytes) + " key bytes) this program plays back");
        // Nothing is recorded while a log plays back, so the new log could not replay this run.
        if (!options.writeLog.empty())
            return fail("a key log that is played back cannot be recorded again with --write-log");
        std::ifstream log(options.keyLog, std::ios::binary);
        char header[8];
        if (!log.read(header, sizeof header))
            return fail("the key log '" + options.keyLog + "' is shorter than its 8-byte header");
        script.playBackLog = true;
    }

    // Every output is written beside its final name and renamed at the end, so a failed run
    // leaves none half-written; trying the names first fails before a long run.
    TempFiles temps;
    for (const std::string* out : {&options.screenshot, &options.writeLog, &options.trace})
        if (!out->empty() && !temps.reserve(*out)) return fail("cannot write '" + *out + "'");
    if (!options.state.empty() && options.state != "-" && !temps.reserve(options.state))
        return fail("cannot write '" + options.state + "'");
    if (!options.framesDir.empty()) {
        std::error_code error;
        fs::create_directories(options.framesDir, error);
        if (!fs::is_directory(options.framesDir))
            return fail("cannot write frames into '" + options.framesDir + "'");
    }
    if (!options.writeLog.empty()) {
        script.recordPath = temps.tempFor(options.writeLog);
        script.recordName = options.writeLog;
    }
    if (!options.trace.empty() && !startTrace(temps.tempFor(options.trace), options.keyLog))
        return fail("cannot write '" + options.trace + "'");

    framePainted = onPaint;
    gameMain(options.keyLog.c_str());
    const bool traced = finishTrace();
    if (!runError.empty()) return fail(runError);
    if (!traced) return fail("cannot write '" + options.trace + "'");

    if (!options.screenshot.empty()) {
        const Picture picture = pictureOf(lastFrame);
        if (!temps.write(options.screenshot, [&](const std::string& name) { return savePng(name, picture); }))
            return fail("cannot write '" + options.screenshot + "'");
    }
    if (!options.state.empty()) {
        const std::string text = formatState(describeState(lastFrame));
        if (options.state == "-") {
            std::fwrite(text.data(), 1, text.size(), stdout);
        } else if (!temps.write(options.state,
                                [&](const std::string& name) { return writeText(name, text); })) {
            return fail("cannot write '" + options.state + "'");
        }
    }
    if (const std::string failed = temps.commit(); !failed.empty())
        return fail("cannot write '" + failed + "'");
    return 0;
}
