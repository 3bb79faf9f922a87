// dusklin-headless: the game run as a window would run it, with key presses from the command
// line and the picture, the state and the key log written to files.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "console/capture.h"
#include "console/console.h"
#include "console/raster.h"
#include "game/keylog.h"
#include "game/keys.h"
#include "game/run_events.h"
#include "game/seed_text.h"
#include "game/state.h"
#include "platform/common/png_file.h"
#include "platform/common/stop_signals.h"
#include "platform/headless/cells_json.h"
#include "platform/headless/headless.h"
#include "platform/headless/keynames.h"
#include "platform/headless/log_files.h"
#include "platform/headless/outputs.h"
#include "platform/headless/state_json.h"
#include "platform/headless/summary.h"
#include "platform/headless/trace.h"

namespace fs = std::filesystem;

// The text is a printf format: its two %ld take maxPlaybackBytes and then maxKeyTextBytes, in the
// order --help passes them. A percent sign meant literally would have to be doubled.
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
    "                      \"# ...\" a comment to the end of the line; a regular file of at most %ld\n"
    "                      bytes, as is standard input\n"
    "  --size WxH          client size in pixels (default 1024x768)\n"
    "  --screenshot F.png  the last painted frame, as PNG\n"
    "  --frames DIR        every painted frame, as DIR/frame0000.png, frame0001.png ...\n"
    "  --from K, --to K    with --frames, only the frames of key presses K to K (counted from 0 as\n"
    "                      --events counts them; --from 0 includes the first frame, before any key);\n"
    "                      the frames keep the numbers the whole run gives them\n"
    "  --events F.json     the run's events as one JSON object (\"-\" for standard output; the\n"
    "                      README has the form)\n"
    "  --summary F.png     a picture of the run's last game: the whole city, the player's path and\n"
    "                      where he was spotted, knocked down and took gold; a run of several games\n"
    "                      also gets F-1.png, F-2.png ..., one per game\n"
    "  --state F.json      the state after the last key, as JSON (\"-\" for standard output)\n"
    "  --cells F.json      the last painted frame as cells of 16 x 16 pixels, as a terminal shows it:\n"
    "                      rows from the top, each cell [glyph, foreground, background] (\"-\" for\n"
    "                      standard output)\n"
    "  --write-log F       record the run as a key log (header with the first game's seed)\n"
    "  --trace F.jsonl     one JSON line per key press: key (with replayed: the key log's key, null\n"
    "                      once the log is used up), player, life, loot, guards, captains and\n"
    "                      phantoms as [x, y, state] or [x, y], said as [x, y, text] for every line\n"
    "                      said in the press's turn\n"
    "  --help, --version\n"
    "Outputs appear under their names once complete, written beside them and renamed; a symbolic\n"
    "link is written through (it stays a link), and a device, FIFO or terminal (/dev/stdout) is\n"
    "written straight into. Two outputs naming one file are refused. A run that fails, or that\n"
    "SIGINT, SIGTERM or SIGHUP stops, leaves no output but, when stopped, the key log recorded.\n"
    "The key log is played by pressing F12 once per record and once more to end the playback, so\n"
    "every --keys press is live. F3 writes dusklin0000.bmp ... into the working directory.\n"
    "The game's keys by name: move NUMPAD1-4 NUMPAD6-9 (or UP DOWN LEFT RIGHT HOME END PRIOR NEXT,\n"
    "or 7 8 9 U O J K L), wait NUMPAD5 CLEAR or I, act without a step Ctrl+ a direction, pick a\n"
    "lock with 1-9, SPACE messages, F1 help, F2 characters, Ctrl+N new game, Ctrl+R restart,\n"
    "ESCAPE quit.\n";

// An empty string means the option was not given, which is why run refuses an empty file name. For
// state, cells and events, "-" stands for standard output.
struct Options {
    std::string keyLog, screenshot, framesDir, state, cells, writeLog, trace, events, summary;
    // The key presses whose frames are written; -1: from the start, to the end.
    int64_t from = -1, to = -1;
};

// Returns the exit status of a failed run, so that a caller can report and leave in one statement.
static int fail(const std::string& problem) {
    // A stop by a signal is told once, by main, whatever it broke off.
    if (!stopSignal()) std::fprintf(stderr, "dusklin-headless: %s\n", problem.c_str());
    return 2;
}

// Keys from a file or standard input, appended to the script; "" when they were read. Bounded,
// so that an endless source such as a device fails in a line instead of filling the memory.
static std::string readKeyText(std::istream& in, const std::string& source) {
    std::string text;
    char chunk[1 << 16];
    // The last read usually comes up short and fails, yet gcount still tells how many bytes it
    // brought; without that half of the condition the tail of the keys would be lost. The read
    // after it brings nothing and ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, std::size_t(in.gcount()));
        // Tested after each chunk, so the text never grows more than one chunk of 65536 bytes past
        // the limit.
        if (text.size() > std::size_t(maxKeyTextBytes))
            return "the keys from " + source + " are more than the " + std::to_string(maxKeyTextBytes) +
                   " bytes this program reads";
    }
    // The loop ends alike at the end of the input and at a read error; only bad() tells the two
    // apart.
    if (in.bad()) return "cannot read the keys from " + source;
    std::string bad;
    int line = 0;
    const auto keys = parseKeyText(text, bad, line);
    if (!keys)
        return "unknown key name '" + printableText(bad) + "' on line " + std::to_string(line) + " of " +
               source;
    // Appended only once the whole text has parsed. Several --keys and --keys-file options
    // therefore add up, in the order of the command line.
    script.keys.insert(script.keys.end(), keys->begin(), keys->end());
    return "";
}

static std::string readKeysFile(const std::string& path) {
    const std::string name = "'" + path + "'";
    // By its type, as a key log: a FIFO would wait for its writer, a device may never end.
    if (const std::string kind = unplayableFileKind(path.c_str()); !kind.empty())
        return "cannot read the keys file " + name + " (it is " + kind + ", not a file)";
    std::ifstream file(path, std::ios::binary);
    if (!file) return "cannot read the keys file " + name;
    std::error_code error;
    // Refuses a file that is too large before reading it. An error in taking the size is passed
    // over, because readKeyText counts the bytes again as they arrive.
    if (const std::uintmax_t size = fs::file_size(path, error);
        !error && size > std::uintmax_t(maxKeyTextBytes))
        return "the keys from " + name + " are more than the " + std::to_string(maxKeyTextBytes) +
               " bytes this program reads";
    return readKeyText(file, name);
}

// Positive sizes only: a zero size is a minimised window, which never paints.
static bool parseSize(const std::string& text, int& width, int& height) {
    // The text is cut at the first x, so "800x600x2" leaves "600x2" as the height and fails the
    // digit test. At most five digits per part keep stoi in range, and the limits are applied to
    // the numbers afterwards.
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

// Four digits are the least, not the most: frame 7 is frame0007.png and frame 12345 is
// frame12345.png.
static std::string frameName(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%04d.png", n);
    return name;
}

// These are file-level variables because the paint and key hooks are plain function pointers,
// which cannot carry any context of their own.
static Options options;
// Points at the TempFiles that lives inside run. It is set before gameMain can paint and must not
// be used after run has returned.
static TempFiles* outputs = nullptr;
// Counts paints only while --frames is given, including the paints that --from and --to leave out.
static int framesPainted = 0;

// The played log's bytes, read once for the count of its records and for the events.
static std::vector<uint8_t> logBytes;
// Taken at the first paint, since a new game later in the run may change currentSeed.
// writeRunOutputs starts its replay from it when no key log was given.
static std::optional<uint32_t> firstSeed;

// The key press the run is at, counted as the events count keys: the log's records, the Esc that
// ends its playback among them, then the --keys but the modifiers; -1 before the first. The
// press that finds the log used up is none, and its frame goes with the last key.
static int64_t keyIndex = -1;
// Whether the log was playing, and how far it had been read, before the press under way. Both are
// noted in advance because the press itself may end the playback.
static bool pressPlaysBack = false;
static long offsetBefore = -1;
// The handlers that were in place before run installed its own, called on from the counting ones;
// either may be null.
static void (*tracedStart)(const KeyPress&) = nullptr;
static bool (*tracedDone)(const KeyPress&) = nullptr;

static void pressStartingCounted(const KeyPress& key) {
    pressPlaysBack = isPlayingBack();
    offsetBefore = playbackOffset();
    if (tracedStart) tracedStart(key);
}

// Counts the press before handing it on, and before its paint, so that both the earlier handler
// and onPaint see the index of the press that caused them. The result of the earlier handler is
// passed back, since false stops the run.
static bool pressDoneCounted(const KeyPress& key) {
    if (pressPlaysBack) {
        // What was left of the log when the playback ended held a whole record: a recorded Esc.
        const std::size_t left = logBytes.size() - std::min(logBytes.size(), std::size_t(offsetBefore));
        // With a log of 20 bytes, a playback that ends from offset 18 had two bytes left and
        // counts. From offset 19 it counts unless the last byte is ctrlMarker, which is only half
        // a record, and from offset 20 nothing was left to read. The min above gives 0 left for an
        // offset beyond the end, where the unsigned subtraction would wrap.
        const bool readRecord = left >= 2 || (left == 1 && logBytes.back() != ctrlMarker);
        if (isPlayingBack() || readRecord) ++keyIndex;
    } else if (!isModifierKey(key.vk)) {
        ++keyIndex;
    }
    return !tracedDone || tracedDone(key);
}

// Testing from > 0 rather than >= 0 lets index -1, the frame before any key, through for --from 0.
// So --from 0 --to 2 keeps the frames of -1, 0, 1 and 2, while --from 1 begins at key 1.
static bool inFrameRange(int64_t key) {
    if (options.from > 0 && key < options.from) return false;
    return options.to < 0 || key <= options.to;
}

// Nine digits at most keep stoll from throwing; the comparison at the end still turns down a
// nine-digit number such as 100000000.
static bool parseKeyIndex(const std::string& text, int64_t& index) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    index = std::stoll(text);
    return index <= maxKeyIndex;
}

static Picture pictureOf(const Frame& frame) {
    Picture picture;
    paintPicture(picture, frame.width, frame.height, frame.vertices);
    return picture;
}

static bool savePng(const std::string& fileName, const Picture& picture) {
    return writePng(fileName.c_str(), picture) == PngResult::Ok;
}

// Runs after each paint. It draws lastFrame into a picture only if --frames wants this frame or a
// capture is on, and writes frames at once instead of holding them until the end. Returning false
// with runError set stops the run.
static bool onPaint() {
    if (!firstSeed) firstSeed = currentSeed;
    // The number is taken before the count goes up, and the count goes up for unwanted frames too.
    // With --from 3 the first file thus keeps its place in the whole run instead of starting at
    // frame0000.png.
    const int frame = framesPainted;
    if (!options.framesDir.empty()) ++framesPainted;
    const bool wantFrame = !options.framesDir.empty() && inFrameRange(keyIndex);
    if (!wantFrame && !frameCaptureOn) return true;
    const Picture picture = pictureOf(lastFrame);
    if (wantFrame) {
        const std::string path = (fs::path(options.framesDir) / frameName(frame)).string();
        const OutputPlace place = placeOutput(path);
        if (!writeOutput(place, [&](const std::string& name) { return savePng(name, picture); })) {
            runError = "cannot write the frame '" + path + "'";
            return false;
        }
        // The frames of a run that fails are taken away again: a part of them would pass for all.
        if (!place.direct) outputs->written.push_back(place.file);
    }
    if (frameCaptureOn) {
        // A capture file that cannot be created only skips that frame, as in a window.
        captureFrame(picture, nextCaptureFileName().c_str());
    }
    return true;
}

// The events and the summary pictures, from a replay of the run's keys without painting.
static std::string writeRunOutputs(TempFiles& temps) {
    // A played log brings its own seed and records. Without one the log stays empty but for the
    // seed seen at the first paint, and the scripted keys follow as live ones; 0 serves a run that
    // never painted.
    KeyLogData log;
    if (!options.keyLog.empty()) {
        parseKeyLog(logBytes.data(), logBytes.size(), log);
    } else {
        log.seed = firstSeed.value_or(0);
    }
    std::vector<KeyRecord> live;
    for (const KeyPress& key : script.keys) live.push_back({key.vk, key.ctrl});
    std::vector<Picture> pictures;
    // The callback draws each picture from the events gathered so far, so the pictures stand in
    // the order of the calls and the last one is of the run's last game.
    const RunEvents run = gatherRunEvents(log, live, [&](const RunEvents& sofar) {
        if (!options.summary.empty()) pictures.push_back(drawRunSummary(sofar));
    });
    if (!options.events.empty()) {
        const std::string text = runEventsJson(run);
        if (options.events == "-") {
            // fwrite may only fill the buffer, so a full disk or a closed pipe can show up first
            // in fflush; both results have to be checked.
            if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
                return "cannot write the events to standard output";
        } else if (!temps.write(options.events,
                                [&](const std::string& name) { return writeText(name, text); })) {
            return "cannot write '" + options.events + "'";
        }
    }
    if (options.summary.empty()) return "";
    // Relies on the callback having run at least once, as back() on an empty vector is undefined.
    if (!temps.write(options.summary,
                     [&](const std::string& name) { return savePng(name, pictures.back()); }))
        return "cannot write '" + options.summary + "'";
    if (pictures.size() < 2) return "";
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        fs::path name = options.summary;
        // For "out/city.png" and three games this gives out/city-1.png, out/city-2.png and
        // out/city-3.png. The last holds the same picture as out/city.png.
        name.replace_filename(name.stem().string() + "-" + std::to_string(i + 1) + name.extension().string());
        // These names cannot be tried before the run like the others, because the number of games
        // is known only now.
        if (const std::string problem = temps.reserve("--summary", name.string()); !problem.empty())
            return problem;
        if (!temps.write(name.string(), [&](const std::string& file) { return savePng(file, pictures[i]); }))
            return "cannot write '" + name.string() + "'";
    }
    return "";
}

// What a run stopped by a signal kept, for main's line about it.
static std::string keptOnStop = "nothing was written";

// Goes through fixed stages: read the options, check them against each other, reserve the output
// names, install the hooks, play the game, write the outputs beside their names and commit them
// together. Returns 0 on success and 2 on failure or a stop; a return before the commit leaves the
// reserved files uncommitted.
static int run(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        // An option with a value has to be listed here as well as in the chain below; otherwise
        // its value stays empty and the next argument is read as an option or a key log.
        const bool takesValue = arg == "--seed" || arg == "--keys" || arg == "--keys-file" ||
                                arg == "--size" || arg == "--screenshot" || arg == "--frames" ||
                                arg == "--state" || arg == "--cells" || arg == "--write-log" ||
                                arg == "--trace" || arg == "--events" || arg == "--summary" ||
                                arg == "--from" || arg == "--to";
        if (takesValue) {
            if (i + 1 >= argc) return fail("option " + arg + " needs a value");
            // Taking the next argument here, whatever it looks like, is what lets "--state -" have
            // "-" as its value.
            value = argv[++i];
            // Any option not excepted here counts as naming a file. An empty --keys is allowed and
            // simply adds no presses.
            const bool namesFile =
                arg != "--seed" && arg != "--keys" && arg != "--size" && arg != "--from" && arg != "--to";
            if (namesFile && value.empty()) return fail("option " + arg + " needs a file name, not ''");
        }
        if (arg == "--help") {
            std::printf(usage, maxPlaybackBytes, maxKeyTextBytes);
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
            // This case has to stand before the plain --keys one, which would look "-" up as a key
            // name and refuse it.
            if (const std::string problem = readKeyText(std::cin, "standard input"); !problem.empty())
                return fail(problem);
        } else if (arg == "--keys-file") {
            if (const std::string problem = readKeysFile(value); !problem.empty()) return fail(problem);
        } else if (arg == "--keys") {
            std::string bad;
            const auto keys = parseKeyPresses(value, bad);
            if (!keys) return fail("unknown key name '" + printableText(bad) + "'");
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
        } else if (arg == "--cells") {
            options.cells = value;
        } else if (arg == "--write-log") {
            options.writeLog = value;
        } else if (arg == "--trace") {
            options.trace = value;
        } else if (arg == "--events") {
            options.events = value;
        } else if (arg == "--summary") {
            options.summary = value;
        } else if (arg == "--from" || arg == "--to") {
            int64_t& index = arg == "--from" ? options.from : options.to;
            if (!parseKeyIndex(value, index))
                return fail("malformed key number '" + value + "' for " + arg + " (expected 0 to " +
                            std::to_string(maxKeyIndex) + ")");
        } else if (arg.size() > 1 && arg[0] == '-') {
            // The size test lets a lone "-" pass as the name of a key log.
            return fail("unknown option '" + arg + "' (try --help)");
        } else if (!options.keyLog.empty()) {
            return fail("more than one key log given: '" + options.keyLog + "' and '" + arg + "'");
        } else {
            options.keyLog = arg;
        }
    }
    // A signal may have arrived while the keys were being read; main then reports it, so nothing
    // is printed here.
    if (stopSignal()) return 2;
    if ((options.from >= 0 || options.to >= 0) && options.framesDir.empty())
        return fail("--from and --to choose frames, and need --frames");
    if (options.from >= 0 && options.to >= 0 && options.from > options.to)
        return fail("--from " + std::to_string(options.from) + " comes after --to " +
                    std::to_string(options.to));

    if (!options.keyLog.empty()) {
        // A refusal ends the run, whereas the problem found by playbackProblem further down is
        // only a warning and the log is played all the same.
        if (const std::string refusal = playbackRefusal(options.keyLog); !refusal.empty())
            return fail(refusal);
        // Nothing is recorded while a log plays back, so the new log could not replay this run.
        if (!options.writeLog.empty())
            return fail("a key log that is played back cannot be recorded again with --write-log");
        if (const std::string warning = playbackProblem(options.keyLog.c_str()); !warning.empty())
            std::fprintf(stderr, "dusklin-headless: %s\n", warning.c_str());
        script.playBackLog = true;
        std::ifstream log(options.keyLog, std::ios::binary);
        logBytes.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
        if (log.bad()) return fail("cannot read the key log '" + options.keyLog + "'");
    }

    // Every output is written beside its final name and renamed at the end, so a failed run
    // leaves none half-written; trying the names first fails before a long run.
    TempFiles temps;
    outputs = &temps;
    const std::pair<const char*, const std::string*> named[] = {
        {"--screenshot", &options.screenshot}, {"--write-log", &options.writeLog},
        {"--trace", &options.trace},           {"--state", &options.state},
        {"--cells", &options.cells},           {"--events", &options.events},
        {"--summary", &options.summary}};
    for (const auto& [option, name] : named) {
        // The pointers are compared, not the texts, so this asks which option the entry is. For
        // --screenshot, --write-log, --trace and --summary, "-" is an ordinary file name.
        const bool toStdout = name == &options.state || name == &options.cells || name == &options.events;
        if (name->empty() || (toStdout && *name == "-")) continue;
        if (const std::string problem = temps.reserve(option, *name); !problem.empty()) return fail(problem);
    }
    if (!options.framesDir.empty()) {
        std::error_code error;
        // Has to run before create_directories, after which no folder would be missing. For a/b/c
        // where only a exists it notes a/b/c and then a/b: innermost first, the order in which
        // empty folders can be removed.
        for (fs::path folder = options.framesDir; !folder.empty() && !fs::exists(folder, error);
             folder = folder.parent_path())
            temps.madeFolders.push_back(folder.string());
        // The error is not looked at, because the test that follows asks what matters: whether
        // there is a directory at that path now, new or old.
        fs::create_directories(options.framesDir, error);
        if (!fs::is_directory(options.framesDir, error))
            return fail("cannot write frames into '" + options.framesDir + "'");
    }
    if (!options.writeLog.empty()) {
        // The recording goes to the temporary file, while messages use the name the user gave.
        script.recordPath = temps.fileFor(options.writeLog);
        script.recordName = options.writeLog;
    }
    if (!options.trace.empty() && !startTrace(temps.fileFor(options.trace), options.trace, options.keyLog))
        return fail("cannot write '" + options.trace + "'");

    framePainted = onPaint;
    // The present handlers are saved before they are replaced, and after startTrace, so that any
    // it has installed are kept. Saving them after the replacement would make the counting
    // handlers call themselves without end.
    tracedStart = pressStarting;
    tracedDone = pressDone;
    pressStarting = pressStartingCounted;
    pressDone = pressDoneCounted;
    // Plays the whole script: each press goes through the two press hooks and each paint through
    // onPaint. When it returns, lastFrame, keyIndex, firstSeed and runError hold the outcome that
    // the rest of run works from.
    gameMain(options.keyLog.c_str());
    // Called ahead of every return below, so the trace is finished after a stopped or failed run
    // too; its result counts only if nothing worse happened.
    const bool traced = finishTrace();
    // Comes before the runError test, since a stop may also have broken off an output. The log is
    // kept only when no such error was set.
    if (stopSignal()) {
        // Every key pressed so far is in the recording, so it replays the run up to the stop.
        if (!options.writeLog.empty() && runError.empty()) {
            temps.commitOnly(options.writeLog);
            keptOnStop = "the key log '" + options.writeLog + "' holds the keys pressed before it";
        }
        return 2;
    }
    if (!runError.empty()) return fail(runError);
    if (!traced) return fail("cannot write the trace '" + options.trace + "'");

    if (!options.screenshot.empty()) {
        const Picture picture = pictureOf(lastFrame);
        if (!temps.write(options.screenshot, [&](const std::string& name) { return savePng(name, picture); }))
            return fail("cannot write '" + options.screenshot + "'");
    }
    // State and cells describe the end of the run just played, so they are taken before
    // writeRunOutputs replays the keys.
    if (!options.state.empty()) {
        const std::string text = formatState(describeState(lastFrame));
        if (options.state == "-") {
            if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
                return fail("cannot write the state to standard output");
        } else if (!temps.write(options.state,
                                [&](const std::string& name) { return writeText(name, text); })) {
            return fail("cannot write '" + options.state + "'");
        }
    }
    if (!options.cells.empty()) {
        const std::string text = formatCells(lastFrame);
        if (options.cells == "-") {
            if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
                return fail("cannot write the cells to standard output");
        } else if (!temps.write(options.cells,
                                [&](const std::string& name) { return writeText(name, text); })) {
            return fail("cannot write '" + options.cells + "'");
        }
    }
    // How many keys a run has is known only after it: with five keys the indexes are 0 to 4, and
    // --from 5 fails here before anything is committed. Without --from the value is -1, which is
    // never above keyIndex.
    if (options.from > keyIndex)
        return fail("the run has no key " + std::to_string(options.from) + " for --from: its keys are 0 to " +
                    std::to_string(keyIndex));
    // Replayed again from the start, after the outputs of the run's end are taken.
    if (!options.events.empty() || !options.summary.empty())
        if (const std::string problem = writeRunOutputs(temps); !problem.empty()) return fail(problem);
    // The last look for a signal before the outputs get their final names, for a stop that came
    // while they were being written or during the replay.
    if (stopSignal()) return 2;
    // Up to here the reserved outputs exist only beside their names. commit gives back the name it
    // could not put in place, or an empty string.
    if (const std::string failed = temps.commit(); !failed.empty())
        return fail("cannot write '" + failed + "'");
    return 0;
}

// The signals are caught before run starts, so that its checks of stopSignal can see one that
// arrives while it is still reading keys. The signal is raised again only after run has returned,
// when its TempFiles has been destroyed; raising it inside run could end the process before that
// destructor.
int main(int argc, char** argv) {
    catchStopSignals();
    const int status = run(argc, argv);
    if (const int signal = stopSignal()) {
        // A reader that went away needs no word, as for any program in a pipe.
        if (signal != SIGPIPE)
            std::fprintf(stderr, "dusklin-headless: stopped by signal %d (%s); %s\n", signal,
                         strsignal(signal), keptOnStop.c_str());
        raiseStopSignal();
    }
    return status;
}
