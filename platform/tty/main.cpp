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

static const char usage[] =
    "usage: dusklin-tty [--seed N] [--record FILE | --no-record] [KEYLOG]\n"
    "  KEYLOG         play back a recorded key log, one recorded key per key press\n"
    "  --seed N       start the first game from seed N (0 to 4294967295)\n"
    "  --record FILE  record this run as a key log in FILE (or set DUSKLIN_RECORD=FILE)\n"
    "  --no-record    keep no recording of this run; DUSKLIN_NO_RECORD=1 keeps only a chosen\n"
    "                 file; otherwise every run that is not a playback is kept, the newest %zu, in\n"
    "                 %s\n"
    "  --help         show this text\n"
    "  --version      show the version\n"
    "The terminal needs %d columns and %d rows at least; each cell of the game is one character.\n"
    "Colours: 24-bit when COLORTERM is truecolor or 24bit, else the palette set into the terminal's\n"
    "colours 16-31 where it can, else the nearest of 256 colours, else the 16 or 8 ANSI ones;\n"
    "DUSKLIN_COLOURS=direct|redefined|256|16|8 picks one. Without a UTF-8 locale the pictures are\n"
    "ASCII look-alikes. DUSKLIN_DEBUG=1 writes the debug lines to standard error; when that is the\n"
    "terminal, they and any other message of the run are shown when the game ends.\n"
    "Keys: the keypad (or arrows and Home End PgUp PgDn), or the block 7 8 9 / U I O / J K L\n"
    "  move               keypad 1-4 and 6-9         or 7 8 9 U O J K L\n"
    "  wait a turn        keypad 5                   or I\n"
    "  use things         walk into doors, windows, lamps, switches, signs, locks, the Captain\n"
    "  act without a step Ctrl with a direction: close a door again, dive, set sail\n"
    "  pick a lock        the digits 1-9 it asks for (main keys or keypad); Esc gives up\n"
    "  Space messages on/off   F1 help   F2 character chart   F3 save frames as dusklin0000.bmp ...\n"
    "  Ctrl+N new game   Ctrl+R the same game again   Esc quit (in a playback: leave it)\n"
    "  aids: Ctrl+A show all, Ctrl+D all lit, Ctrl+V only what is seen, Ctrl+S reveal the map,\n"
    "        Ctrl+C forget it, Ctrl+W take all the gold, Ctrl+keypad +/- life\n"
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
    const std::string folder = recordingFolder().string();
    const char* p = prefixKeyName;
    std::printf(usage, keptRecordings,
                folder.empty() ? "(no folder: neither XDG_DATA_HOME nor HOME is set)" : folder.c_str(),
                minimumColumns, minimumRows, p, p, p, p, p, p);
}

static RunOptions runOptions;

void beginRun() {
    if (runOptions.noRecord) return;
    beginRunRecording(runOptions.recordFile, currentSeed);
}

int main(int argc, char** argv) {
    RunOptions options;
    if (int status = parseRunOptions(argc, argv, "dusklin-tty", printUsage, options); status >= 0)
        return status;
    if (const std::string problem = playbackProblem(options.keyLog); !problem.empty())
        std::fprintf(stderr, "dusklin-tty: %s\n", problem.c_str());

    catchStopSignals();  // before curses, which then leaves them to us
    TerminalSetup setup;
    std::string problem;
    if (!startTerminal(setup, problem)) {
        std::fprintf(stderr, "dusklin-tty: %s\n", problem.c_str());
        return 1;
    }
    holdMessages();
    runOptions = options;
    if (options.haveSeed) firstSeed = options.seed;
    const int result = gameMain(options.keyLog);  // closes the key logs before it returns
    stopTerminal();
    tellHeldMessages();
    if (const int signal = stopSignal()) {
        std::fprintf(stderr,
                     "dusklin-tty: stopped by signal %d (%s); the recording holds every key pressed\n",
                     signal, strsignal(signal));
        raiseStopSignal();
    }
    return result;
}
