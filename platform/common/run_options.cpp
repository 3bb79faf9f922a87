/*
 * Turns the command line into RunOptions for the window programs and the terminal, prints their
 * help, and supplies the number for the first game's seed. parseRunOptions goes through the
 * arguments one by one, then refuses combinations that contradict each other. It stores the
 * program's name and kind first, so that refuse can print the fitting usage line. The seed it
 * reads goes into options.seed; firstSeed, which firstSeedOrClockMs looks at, is not set here.
 */
#include "platform/common/run_options.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <ctime>
#include <string>

#include "game/seed_text.h"
#include "platform/common/recordings.h"

std::optional<uint32_t> firstSeed;

const char runKeysHelp[] =
    "Keys: the keypad (or arrows and Home End PgUp PgDn), or the block 7 8 9 / U I O / J K L\n"
    "  move               keypad 1-4 and 6-9         or 7 8 9 U O J K L\n"
    "  wait a turn        keypad 5                   or I\n"
    "  use things         walk into doors, windows, lamps, switches, signs, locks, the Captain\n"
    "  act without a step Ctrl with a direction: close a door again, dive, set sail\n"
    "  pick a lock        the digits 1-9 it asks for (main keys or keypad); Esc gives up\n"
    "  Space messages on/off   F1 help   F2 character chart   F3 save frames as dusklin0000.bmp ...\n"
    "  Ctrl+N new game   Ctrl+R the same game again   Esc quit (in a playback: leave it)\n"
    "  aids: Ctrl+A show all, Ctrl+D all lit, Ctrl+V only what is seen, Ctrl+S reveal the map,\n"
    "        Ctrl+C forget it, Ctrl+W take all the gold, Ctrl+keypad +/- life\n";

// The window programs' own keys, which never reach the game.
static const char windowKeysHelp[] =
    "Window: Ctrl+keypad * and / zoom in and out (whole scales; the window keeps its size and the\n"
    "  game gets fewer or more cells), F11 or Alt+Enter fullscreen on and off\n";

// Printed in the help and after a refusal, so it has to agree with what parseRunOptions accepts
// for each kind.
static const char* usageLine(RunProgram kind) {
    return kind == RunProgram::window
               ? "[--seed N] [--record FILE | --no-record] [--fullscreen] [KEYLOG | --continue [FILE]]"
               : "[--seed N] [--record FILE | --no-record] [KEYLOG]";
}

void printRunOptionsHelp(const char* program, RunProgram kind) {
    // Held in a variable because the printf below takes its c_str(), which must stay valid during
    // the call.
    const std::string folder = recordingFolder().string();
    std::printf("usage: %s %s\n", program, usageLine(kind));
    if (kind == RunProgram::window)
        std::fputs(
            "  --continue [FILE]\n"
            "                 replay the newest kept recording (or FILE) at once and play on live from\n"
            "                 its last key, the Esc that quit left out, recording on into the same file\n"
            "  --fullscreen   start fullscreen (F11 or Alt+Enter switches)\n"
            "  --events KEYLOG\n"
            "                 print the log's events as JSON, with no window (see the README)\n",
            stdout);
    std::printf(
        "  KEYLOG         play back a recorded key log, one recorded key per key press\n"
        "  --seed N       start the first game from seed N (0 to 4294967295)\n"
        "  --record FILE  record this run as a key log in FILE (or set DUSKLIN_RECORD=FILE)\n"
        "  --no-record    keep no recording of this run; DUSKLIN_NO_RECORD=1 keeps only a chosen\n"
        "                 file; otherwise every run that is not a playback is kept, the newest %zu, in\n"
        "                 %s\n"
        "                 named by date, time and seed (dusklin-2026-12-22-083644-seed1234.log)\n"
        "  --help         show this text\n"
        "  --version      show the version\n",
        keptRecordings,
        folder.empty() ? "(no folder: neither XDG_DATA_HOME nor HOME is set)" : folder.c_str());
}

void printWindowHelp() {
    printRunOptionsHelp("dusklin", RunProgram::window);
    std::fputs(runKeysHelp, stdout);
    std::fputs(windowKeysHelp, stdout);
    std::fflush(stdout);
}

namespace {

// parseRunOptions sets both before its first refusal, since refuse is given only the problem.
const char* programName = "";
RunProgram programKind = RunProgram::terminal;

// A refused command line: what was wrong, then the accepted form.
int refuse(const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", programName, problem.c_str());
    std::fprintf(stderr, "usage: %s %s; %s --help tells more\n", programName, usageLine(programKind),
                 programName);
    return 2;
}

bool isHelp(const std::string& arg) {
#ifdef _WIN32
    if (arg == "/?") return true;
#endif
    return arg == "--help";
}

}  // namespace

// The options are filled in as they are read, so after a return of 0 or 2 they may be half set;
// use them only after -1.
int parseRunOptions(int argc, char** argv, const char* program, RunProgram kind, void (*printHelp)(),
                    RunOptions& options) {
    programName = program;
    programKind = kind;
    const bool window = kind == RunProgram::window;
    bool haveKeyLog = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help and version end the parsing where they stand. "--help --bogus" prints the help and
        // returns 0, while "--bogus --help" is refused with 2.
        if (isHelp(arg)) {
            printHelp();
            return 0;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", program, DUSKLIN_VERSION);
            return 0;
        }
        if (arg == "--seed") {
            if (i + 1 >= argc) return refuse("--seed needs a number from 0 to 4294967295");
            if (!parseSeed(argv[i + 1], options.seed))
                return refuse(std::string("malformed seed '") + argv[i + 1] +
                              "' (expected --seed N with N from 0 to 4294967295)");
            options.haveSeed = true;
            // Steps over the number, which would otherwise be taken for a key log.
            ++i;
        } else if (arg == "--record") {
            if (i + 1 >= argc || !*argv[i + 1]) return refuse("--record needs a file name (--record FILE)");
            // The next argument is taken whatever it looks like, unless it is empty: "--record
            // --no-record" records into a file named "--no-record".
            options.recordFile = argv[++i];
        } else if (arg == "--no-record") {
            options.noRecord = true;
        } else if (window && arg == "--continue") {
            // The file is not read here: it falls through to the key log branch on its own pass.
            // So "--continue a.log" and "a.log --continue" mean the same, and --continue alone
            // leaves keyLog empty.
            options.continueRun = true;
        } else if (window && arg == "--fullscreen") {
            options.fullscreen = true;
        } else if (arg.empty() || arg[0] == '-') {
            // On the terminal --continue and --fullscreen end up here too, as window guards their
            // branches. An empty argument is refused because an empty keyLog means that none was
            // given. A log whose name starts with a dash needs a path before it, as in
            // "./-run.log".
            return refuse("unknown option '" + arg + "'");
        } else if (haveKeyLog) {
            return refuse(std::string("more than one key log given: '") + options.keyLog + "' and '" + arg +
                          "'");
        } else {
            // Points into argv rather than into arg, which is gone after this pass. RunOptions
            // holds bare pointers, here and in recordFile, so argv must outlive it.
            options.keyLog = argv[i];
            haveKeyLog = true;
        }
    }
    // Contradictions are tested after the loop, so the order of the arguments makes no difference.
    if (options.recordFile && options.noRecord)
        return refuse("--record FILE and --no-record ask for opposite things");
    // The --continue tests come before those for a key log: --continue with a file sets haveKeyLog
    // as well, and the later messages speak of a log given for playback.
    if (options.continueRun && options.haveSeed)
        return refuse("--seed cannot go with --continue, which starts from the seed of the log it continues");
    if (options.continueRun && options.recordFile)
        return refuse("--record cannot go with --continue, which records on into the log it continues");
    if (haveKeyLog && options.haveSeed)
        return refuse("--seed cannot go with a key log, which starts from the seed it holds");
    // A recording made during a playback would miss the replayed keys, so it could not replay.
    if (haveKeyLog && options.recordFile)
        return refuse("--record cannot go with a key log: a run that is played back is not recorded again");
    // Differs from the exit statuses 0 and 2, so the caller can tell going on from ending.
    return -1;
}

uint32_t firstSeedOrClockMs() {
    // Only gameMain asks the clock, once, for the first seed; --seed answers that question.
    if (firstSeed) {
        // Copied before the reset, which destroys the value. The next call then finds firstSeed
        // empty and reads the clock.
        const uint32_t seed = *firstSeed;
        firstSeed.reset();
        return seed;
    }
#ifdef _WIN32
    // Cut to the low 32 bits, so the value starts again from 0 after about 49.7 days of uptime.
    return uint32_t(GetTickCount64());
#else
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Added up in 64 bits and only then cut to 32: 3 s and 500000000 ns give 3500. CLOCK_BOOTTIME
    // also counts the time the machine was suspended.
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
#endif
}
