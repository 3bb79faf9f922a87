// dusklin-tty: the game in a text terminal, one cell of the picture per character cell.
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "game/keylog.h"
#include "game/state.h"
#include "platform/common/recordings.h"
#include "platform/common/run_options.h"
#include "platform/common/stop_signals.h"
#include "platform/tty/keys.h"
#include "platform/tty/shell.h"
#include "platform/tty/terminal.h"

// A printf format: the two %d take minimumColumns and minimumRows, in that order, from printUsage.
static const char terminalHelp[] =
    "The terminal needs %d columns and %d rows at least; each cell of the game is one character.\n"
    "Colours: 24-bit when COLORTERM is truecolor or 24bit, else the palette set into the terminal's\n"
    "colours 16-31 where it can, else the nearest of 256 colours, else the 16 or 8 ANSI ones;\n"
    "DUSKLIN_COLOURS=direct|redefined|256|16|8 picks one. Without a UTF-8 locale the pictures are\n"
    "ASCII look-alikes. DUSKLIN_DEBUG=1 writes the debug lines to standard error; when that is the\n"
    "terminal, they and any other message of the run are shown when the game ends.\n";
// Also a printf format, with six %s that all take the prefix key's name; adding or removing one
// means changing the arguments in printUsage to match.
static const char ctrlHelp[] =
    "Ctrl in a terminal, command by command (it runs raw, so Ctrl+C, Ctrl+S and Ctrl+Z are keys):\n"
    "  Ctrl+N R A D V S C W, Ctrl+U O K L, Ctrl+J   as typed: the letter's control code\n"
    "  Ctrl+arrows, Ctrl+Home End PgUp PgDn         as typed: xterm's sequences for them\n"
    "  Ctrl+7                                       as typed (the terminal's Ctrl+_)\n"
    "  Ctrl+8, Ctrl+9, Ctrl+I                       as typed where the terminal has xterm's\n"
    "                                               modifyOtherKeys, which is on while dusklin-tty\n"
    "                                               runs (in tmux: set -s extended-keys on)\n"
    "  Ctrl+keypad + and -                          %s then + or -\n"
    "  any of them the terminal does not send       %s, then the key: %s 8 is Ctrl+8,\n"
    "                                               %s Up is Ctrl+Up; the status line says so while\n"
    "                                               %s waits, and %s again or Esc lets it go\n";

static void printUsage() {
    printRunOptionsHelp("dusklin-tty", RunProgram::terminal);
    std::printf(terminalHelp, minimumColumns, minimumRows);
    std::fputs(runKeysHelp, stdout);
    const char* p = prefixKeyName;
    std::printf(ctrlHelp, p, p, p, p, p, p);
}

// beginRun takes no arguments, so main leaves the parsed options here, before gameMain starts the
// game.
static RunOptions runOptions;

// runFrameLoop calls this before it composes the first frame, so the recording is open before any
// key is handled.
void beginRun() {
    if (runOptions.noRecord) return;
    beginRunRecording(runOptions.recordFile, currentSeed);
}

int main(int argc, char** argv) {
    RunOptions options;
    // A status of 0 or more ends the program with that exit status; a negative one means the run
    // goes on.
    if (int status = parseRunOptions(argc, argv, "dusklin-tty", RunProgram::terminal, printUsage, options);
        status >= 0)
        return status;
    // Only a warning: the run continues. It is printed before curses takes the screen.
    if (const std::string problem = playbackProblem(options.keyLog); !problem.empty())
        std::fprintf(stderr, "dusklin-tty: %s\n", problem.c_str());

    catchStopSignals();  // before curses, which then leaves them to us
    TerminalSetup setup;
    std::string problem;
    if (!startTerminal(setup, problem)) {
        std::fprintf(stderr, "dusklin-tty: %s\n", problem.c_str());
        return 1;
    }
    // Comes after startTerminal, so that a failure there is still printed straight to standard
    // error.
    holdMessages();
    runOptions = options;
    if (options.haveSeed) firstSeed = options.seed;
    const int result = gameMain(options.keyLog);  // closes the key logs before it returns
    // The order matters: the terminal is put back first, then standard error is restored and the
    // held lines are told, so they land on the normal screen and ahead of the signal message
    // below.
    stopTerminal();
    tellHeldMessages();
    if (const int signal = stopSignal()) {
        std::fprintf(stderr,
                     "dusklin-tty: stopped by signal %d (%s); the recording holds every key pressed\n",
                     signal, strsignal(signal));
        // Raises the signal again with its default action, so the parent process sees a death by
        // signal. If the process survives that, it exits with 128 plus the number, 143 for
        // SIGTERM, so the return below serves only runs that no signal stopped.
        raiseStopSignal();
    }
    return result;
}
