#include "platform/common/run_options.h"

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

void printRunOptionsHelp(const char* program) {
    const std::string folder = recordingFolder().string();
    std::printf(
        "usage: %s [--seed N] [--record FILE | --no-record] [KEYLOG]\n"
        "  KEYLOG         play back a recorded key log, one recorded key per key press\n"
        "  --seed N       start the first game from seed N (0 to 4294967295)\n"
        "  --record FILE  record this run as a key log in FILE (or set DUSKLIN_RECORD=FILE)\n"
        "  --no-record    keep no recording of this run; DUSKLIN_NO_RECORD=1 keeps only a chosen\n"
        "                 file; otherwise every run that is not a playback is kept, the newest %zu, in\n"
        "                 %s\n"
        "  --help         show this text\n"
        "  --version      show the version\n",
        program, keptRecordings,
        folder.empty() ? "(no folder: neither XDG_DATA_HOME nor HOME is set)" : folder.c_str());
}

namespace {

const char* programName = "";

// A refused command line: what was wrong, then the accepted form.
int refuse(const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", programName, problem.c_str());
    std::fprintf(stderr,
                 "usage: %s [--seed N] [--record FILE | --no-record] [KEYLOG]; %s --help tells more\n",
                 programName, programName);
    return 2;
}

}  // namespace

int parseRunOptions(int argc, char** argv, const char* program, void (*printHelp)(), RunOptions& options) {
    programName = program;
    bool haveKeyLog = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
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
            ++i;
        } else if (arg == "--record") {
            if (i + 1 >= argc || !*argv[i + 1]) return refuse("--record needs a file name (--record FILE)");
            options.recordFile = argv[++i];
        } else if (arg == "--no-record") {
            options.noRecord = true;
        } else if (arg.empty() || arg[0] == '-') {
            return refuse("unknown option '" + arg + "'");
        } else if (haveKeyLog) {
            return refuse(std::string("more than one key log given: '") + options.keyLog + "' and '" + arg +
                          "'");
        } else {
            options.keyLog = argv[i];
            haveKeyLog = true;
        }
    }
    if (options.recordFile && options.noRecord)
        return refuse("--record FILE and --no-record ask for opposite things");
    if (haveKeyLog && options.haveSeed)
        return refuse("--seed cannot go with a key log, which starts from the seed it holds");
    // A recording made during a playback would miss the replayed keys, so it could not replay.
    if (haveKeyLog && options.recordFile)
        return refuse("--record cannot go with a key log: a run that is played back is not recorded again");
    return -1;
}

uint32_t firstSeedOrClockMs() {
    // Only gameMain asks the clock, once, for the first seed; --seed answers that question.
    if (firstSeed) {
        const uint32_t seed = *firstSeed;
        firstSeed.reset();
        return seed;
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}
