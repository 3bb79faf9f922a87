#pragma once
// The command line the window programs and the terminal take alike:
//   PROGRAM [--seed N] [--record FILE | --no-record] [KEYLOG]
// where the windows take [--fullscreen] and --continue [FILE] too; and the first game's seed it
// may give.
#include <cstdint>
#include <optional>

struct RunOptions {
    const char* keyLog = "";
    const char* recordFile = nullptr;
    bool noRecord = false;
    bool haveSeed = false;
    uint32_t seed = 0;
    bool continueRun = false;  // keyLog, if any, is the log to continue
    bool fullscreen = false;
};

// Which program's command line: the windows' has the window options.
enum class RunProgram { window, terminal };

// The options' part of --help: the usage line, each option, and where runs are kept.
void printRunOptionsHelp(const char* program, RunProgram kind);
// The game's keys in short, as every front end with a keyboard has them.
extern const char runKeysHelp[];
// The window programs' --help: the options, the game's keys and the window's own.
void printWindowHelp();

// Reads the options of program (its name in messages); --help calls printHelp. Returns -1 to go
// on, otherwise the exit status: 0 after --help or --version (and /? on Windows), 2 for a
// refused command line, which is told on standard error with the accepted form.
int parseRunOptions(int argc, char** argv, const char* program, RunProgram kind, void (*printHelp)(),
                    RunOptions& options);

// The seed --seed gave, which the first reading of the clock answers instead of the time. That
// relies on gameMain being the clock's only caller, asking once, for the first game's seed.
extern std::optional<uint32_t> firstSeed;
// The clock the first game's seed is read from: firstSeed once, else milliseconds since boot.
uint32_t firstSeedOrClockMs();
