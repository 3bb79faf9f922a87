#!/bin/bash
# One test of the terminal front end in a real terminal: dusklin-tty runs in a tmux pane of a
# given size, gets keys as a keyboard sends them, and the pane's characters and colours are
# compared cell by cell with the headless program's cells for the same seed, keys and size.
#
#   tty_test.sh CASE
#
# Environment: TTY (dusklin-tty), HEADLESS (dusklin-headless), PANE_CELLS (the comparison tool),
# SOURCE (the repository), WORK (a scratch folder of the case's own).
set -u

CASE=$1
WAIT=60 # seconds any one expected picture may take on a loaded machine

fail() {
    echo "FAIL (tty $CASE): $*" >&2
    exit 1
}

[ -x "$TTY" ] || fail "$TTY is missing"
[ -x "$HEADLESS" ] || fail "$HEADLESS is missing"
command -v tmux >/dev/null || fail "tmux is not installed (make test-packages)"
rm -rf "$WORK" && mkdir -p "$WORK" || fail "cannot make $WORK"
cd "$WORK" || exit 1
export XDG_DATA_HOME="$WORK/data"
export ASAN_OPTIONS=detect_leaks=0

# A tmux server of the case's own for each start, gone at the end whatever happens. A server
# whose last session was just killed is still on its way out, and a new session asked of it
# fails ("server exited unexpectedly"), so each start asks a new one.
STARTS=0
SERVER="dusklin-$CASE-$$-$STARTS"
tmx() { tmux -L "$SERVER" -f /dev/null "$@"; }
kill_servers() {
    local n
    for n in $(seq 0 "$STARTS"); do tmux -L "dusklin-$CASE-$$-$n" kill-server 2>/dev/null; done
}
trap kill_servers EXIT

# wait_until WHAT COMMAND...: polls until COMMAND succeeds, or fails the case after WAIT seconds.
wait_until() {
    local what=$1
    shift
    local end=$((SECONDS + WAIT))
    until "$@"; do
        [ $SECONDS -ge $end ] && fail "timed out waiting for $what"
        sleep 0.1
    done
}

COLS=100 ROWS=40
# start COLS ROWS [VAR=VALUE ...] -- [dusklin-tty arguments]: the program in a new pane. The
# pane's shell records its exit status and the terminal modes it left, then waits.
start() {
    COLS=$1 ROWS=$2
    shift 2
    local env=(TERM=xterm-256color LANG=C.UTF-8)
    while [ "$1" != -- ]; do
        env+=("$1")
        shift
    done
    shift
    {
        echo 'while [ ! -e go ]; do sleep 0.05; done'
        printf 'env -u COLORTERM' && printf ' %q' "${env[@]}" "$TTY" "$@"
        if [ -n "${STDERR_IN_PANE:-}" ]; then echo; else echo ' 2>tty.err'; fi
        echo 'echo $? >status.txt'
        echo 'stty -a >stty.txt'
        echo 'exec sleep 1000'
    } >run.sh
    rm -f go status.txt stty.txt
    tmx kill-server 2>/dev/null
    STARTS=$((STARTS + 1))
    SERVER="dusklin-$CASE-$$-$STARTS"
    tmx new-session -d -s game -x "$COLS" -y "$ROWS" "sh run.sh" || fail "tmux would not start"
    # As a user's configuration has it, before the program asks for extended keys.
    tmx set -s extended-keys "${EXTENDED_KEYS:-on}"
    touch go
    # Keys sent before the program set up the terminal would be read in the shell's modes.
    wait_until "the first picture" first_picture
}

program_pid() { pgrep -P "$(tmx display -p -t game '#{pane_pid}')" -f -- dusklin-tty | head -1; }

keys() { tmx send-keys -t game "$@" || fail "tmux send-keys $*"; }

# expect NAME MODE CHARSET HEADLESS-ARGS...: the pane must come to show what the headless
# program paints for the same size and HEADLESS-ARGS.
expect() {
    local name=$1 mode=$2 charset=$3
    shift 3
    "$HEADLESS" --size $((COLS * 16))x$((ROWS * 16)) --cells "$name.json" --state "$name.state.json" "$@" \
        2>"$name.headless.txt" ||
        fail "dusklin-headless $*: $(cat "$name.headless.txt")"
    local end=$((SECONDS + WAIT))
    until tmx capture-pane -p -e -N -t game >"$name.pane" &&
        "$PANE_CELLS" "$name.pane" "$name.json" "$name.state.json" "$mode" "$charset" 2>"$name.diff"; do
        if [ $SECONDS -ge $end ]; then
            tmx capture-pane -p -t game >"$name.txt"
            fail "the pane ($name.pane) never matched the headless cells ($name.json):
$(cat "$name.diff")
pane as text:
$(cat "$name.txt")"
        fi
        sleep 0.2
    done
}

pane_has() { tmx capture-pane -p -t game | grep -qF -- "$1"; }
# The status line: the gauges, or the help hint while the help screen is up.
first_picture() { tmx capture-pane -p -t game | grep -qE -- "Loot|Ctrl keys: as typed"; }
exited() { [ -s status.txt ] && [ -s stty.txt ]; }

# wait_exit STATUS: the program ends with STATUS and leaves the terminal as it found it.
wait_exit() {
    wait_until "the program to end" exited
    [ "$(cat status.txt)" = "$1" ] || fail "exit status $(cat status.txt), expected $1: $(cat tty.err)"
    grep -qw -- -icanon stty.txt && fail "the terminal was left in raw mode: $(cat stty.txt)"
    grep -qw -- -echo stty.txt && fail "the terminal was left without echo: $(cat stty.txt)"
    true
}

# The bytes of a key log after its header, as decimal numbers.
log_keys() { od -An -tu1 -v -j 8 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# The games: seed 1 starts in the bow cabin beside the Captain's round. Its first keys open and
# close the cabin's doors with Ctrl and walk out past the lamps on the quay; then a locked door of
# the temple asks for its pins.
SEED=1
WALK_TMUX=(C-Right C-Up C-Right C-Up Down Down Down Down C-Up KP3 KP3 KP3 Right Right Right Right Right Right)
WALK_HEADLESS="Ctrl+RIGHT Ctrl+UP Ctrl+RIGHT Ctrl+UP DOWN DOWN DOWN DOWN Ctrl+UP NUMPAD3 NUMPAD3 NUMPAD3 RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT"
TEMPLE_TMUX=(KP8 KP8 KP8 KP9 KP7 KP8 KP8 KP8 KP8 KP8 KP9 KP9 KP9 KP9 KP9 KP9 KP6 KP6 KP6 KP9 KP9 KP6
    KP3 KP3 KP3 KP3 KP3 KP3 KP3 KP6 Down)
TEMPLE_HEADLESS="NUMPAD8 NUMPAD8 NUMPAD8 NUMPAD9 NUMPAD7 NUMPAD8 NUMPAD8 NUMPAD8 NUMPAD8 NUMPAD8 NUMPAD9 NUMPAD9 NUMPAD9 NUMPAD9 NUMPAD9 NUMPAD9 NUMPAD6 NUMPAD6 NUMPAD6 NUMPAD9 NUMPAD9 NUMPAD6 NUMPAD3 NUMPAD3 NUMPAD3 NUMPAD3 NUMPAD3 NUMPAD3 NUMPAD3 NUMPAD6 DOWN"
# Out to the quay and up to the gate, where a guard behind the portcullis sees the thief and
# knocks him out; then the same game again, all the gold, and on deck to sail with the Captain.
KNOCKOUT_TMUX=(Down Down Down NPage NPage NPage NPage Right Right Right Right Right PPage
    Up Up Up Up Up Up Up Up Up Up Up Up PPage Right KP5 KP5 KP5 KP5 KP5 KP5 KP5)
KNOCKOUT_HEADLESS="DOWN DOWN DOWN NEXT NEXT NEXT NEXT RIGHT RIGHT RIGHT RIGHT RIGHT PRIOR UP UP UP UP UP UP UP UP UP UP UP UP PRIOR RIGHT CLEAR CLEAR CLEAR CLEAR CLEAR CLEAR CLEAR"
SAIL_TMUX=(C-r C-w Down Down Down KP5 KP5 KP5 KP5 KP5 KP5 Down NPage C-NPage)
SAIL_HEADLESS="Ctrl+R Ctrl+W DOWN DOWN DOWN CLEAR CLEAR CLEAR CLEAR CLEAR CLEAR DOWN NEXT Ctrl+NEXT"

# Ctrl commands in a game: three ways of sending them and the keys the game must record, with
# 17 before a key held with Ctrl. Ctrl+N and Ctrl+R start games over, so everything after them is
# still a key the game takes.
case_walk() {
    # Kept among the window's recordings by default, and with DUSKLIN_DEBUG the debug lines on
    # standard error, which is not the terminal.
    start 100 40 DUSKLIN_DEBUG=1 -- --seed $SEED
    keys "${WALK_TMUX[@]}"
    expect walk redefined utf8 --seed $SEED --keys "$WALK_HEADLESS"
    keys x
    wait_until "the debug line of an unbound key" grep -q "Key 88 pressed" tty.err
    keys Escape
    wait_exit 0
    local kept
    kept=$(ls "$XDG_DATA_HOME"/dusklin/recordings/dusklin-*.log 2>/dev/null)
    [ "$(echo "$kept" | grep -c .)" = 1 ] || fail "kept recordings: $(ls -R "$XDG_DATA_HOME" 2>&1)"
    local want
    want=$("$HEADLESS" --seed $SEED --keys "$WALK_HEADLESS X ESCAPE" --write-log want.log >/dev/null 2>&1 &&
        log_keys want.log)
    [ "$(log_keys "$kept")" = "$want" ] || fail "the recording holds $(log_keys "$kept"), expected $want"
}

case_popup() {
    # The help box over the first picture, then a guard's words at the gate.
    start 100 40 -- --seed $SEED --no-record
    expect help redefined utf8 --seed $SEED
    keys "${KNOCKOUT_TMUX[@]:0:27}"
    expect bubble redefined utf8 --seed $SEED --keys "$(echo "$KNOCKOUT_HEADLESS" | cut -d' ' -f1-27)"
    pane_has "Where?" || fail "no guard's words in the pane"
}

case_help_chart() {
    start 90 30 -- --seed 7 --no-record
    keys Space
    expect messages_off redefined utf8 --seed 7 --keys "SPACE"
    keys F1
    expect help redefined utf8 --seed 7 --keys "SPACE F1"
    pane_has "Ctrl keys: as typed, or Ctrl+X then the key" || fail "no hint of the terminal's Ctrl keys"
    keys F1
    expect help_hidden redefined utf8 --seed 7 --keys "SPACE F1 F1"
    keys F2
    expect chart redefined utf8 --seed 7 --keys "SPACE F1 F1 F2"
    keys F2 F1
    expect help_again redefined utf8 --seed 7 --keys "SPACE F1 F1 F2 F2 F1"
}

case_lock() {
    start 100 40 -- --seed $SEED --no-record
    keys "${WALK_TMUX[@]}" "${TEMPLE_TMUX[@]}"
    local walked="$WALK_HEADLESS $TEMPLE_HEADLESS"
    expect prompt redefined utf8 --seed $SEED --keys "$walked"
    pane_has "Pick lock by pressing" || fail "no lock-picking prompt"
    # Esc gives up the lock and does not quit; a bump asks again, and a pin goes in, while the
    # guard who heard the thief comes for him.
    keys Escape
    expect given_up redefined utf8 --seed $SEED --keys "$walked ESCAPE"
    pane_has "Pick lock by pressing" && fail "Esc did not give up the lock"
    keys Down
    expect again redefined utf8 --seed $SEED --keys "$walked ESCAPE DOWN"
    keys 1
    expect pin redefined utf8 --seed $SEED --keys "$walked ESCAPE DOWN 1"
    keys Escape
    wait_exit 0
}

case_knockout() {
    start 100 40 -- --seed $SEED --no-record
    keys "${KNOCKOUT_TMUX[@]}"
    expect knockout redefined utf8 --seed $SEED --keys "$KNOCKOUT_HEADLESS"
    pane_has "Unconsciousness prevails" || fail "no knock-out screen"
}

case_ending() {
    start 100 40 -- --seed $SEED --record run.log
    keys "${KNOCKOUT_TMUX[@]}" "${SAIL_TMUX[@]}"
    expect ending redefined utf8 --seed $SEED --keys "$KNOCKOUT_HEADLESS $SAIL_HEADLESS"
    pane_has "The ship weighed anchor at dawn" || fail "no ending screen"
    keys Escape
    wait_exit 0
    # The recording replays to the same picture.
    "$HEADLESS" --keys "" --state replayed.json run.log 2>/dev/null || fail "the recording does not play back"
    grep -q '"gameOver": true' replayed.json || fail "the recording does not replay to the ending"
}

# ctrl_case TMUX-KEYS -- RECORDED: the keys through tmux, then Esc; the recording must hold RECORDED.
ctrl_case() {
    local tmux_keys=()
    while [ "$1" != -- ]; do
        tmux_keys+=("$1")
        shift
    done
    shift
    start 100 40 -- --seed $SEED --record ctrl.log
    for k in "${tmux_keys[@]}"; do keys "$k"; done
    # Each key is recorded as the game takes it, so the log shows when all have arrived.
    local want="$*"
    wait_until "the keys to be recorded" eval '[ "$(log_keys ctrl.log)" = "$want" ]'
    keys Escape
    wait_exit 0
    [ "$(log_keys ctrl.log)" = "$want 27" ] || fail "recorded $(log_keys ctrl.log), expected $want 27"
}

case_ctrl_keys() {
    # Control codes for the letters (raw mode: Ctrl+C and Ctrl+S are keys) and xterm's sequences
    # for Ctrl with the arrows and the navigation keys.
    EXTENDED_KEYS=off ctrl_case C-a C-a C-d C-d C-v C-v C-s C-c C-w C-u C-o C-k C-l C-j \
        C-Up C-Down C-Left C-Right C-Home C-End C-PPage C-NPage C-r C-n -- \
        17 65 17 65 17 68 17 68 17 86 17 86 17 83 17 67 17 87 17 85 17 79 17 75 17 76 17 74 \
        17 38 17 40 17 37 17 39 17 36 17 35 17 33 17 34 17 82 17 78
}

case_ctrl_other_keys() {
    # Ctrl with digits through modifyOtherKeys, as tmux passes it on with extended-keys.
    ctrl_case C-7 C-8 C-9 C-n -- 17 55 17 56 17 57 17 78
    # The picture after them is the headless one for the same keys.
    start 100 40 -- --seed $SEED --no-record
    keys C-8 C-9 C-s
    expect ctrl_digits redefined utf8 --seed $SEED --keys "Ctrl+8 Ctrl+9 Ctrl+S"
}

case_ctrl_prefix() {
    # Where no Ctrl comes through, C-x first: the status line says so while it waits.
    EXTENDED_KEYS=off start 100 40 -- --seed $SEED --record ctrl.log
    keys C-x
    wait_until "the prefix's prompt" pane_has "Ctrl+X: the next key is pressed with Ctrl"
    keys 8
    wait_until "the prompt to go" eval '! pane_has "Ctrl+X: the next"'
    keys C-x 9 C-x Up C-x j C-x i C-x s C-x + C-x - C-x KP8 C-x C-x u C-x
    keys Escape
    expect after_prefix redefined utf8 --seed $SEED \
        --keys "Ctrl+8 Ctrl+9 Ctrl+UP Ctrl+J Ctrl+I Ctrl+S Ctrl+ADD Ctrl+SUBTRACT Ctrl+NUMPAD8 U"
    keys Escape
    wait_exit 0
    local want="17 56 17 57 17 38 17 74 17 73 17 83 17 107 17 109 17 104 85 27"
    [ "$(log_keys ctrl.log)" = "$want" ] || fail "recorded $(log_keys ctrl.log), expected $want"
}

case_resize() {
    start 100 40 -- --seed $SEED --no-record
    keys "${WALK_TMUX[@]}"
    expect before redefined utf8 --seed $SEED --keys "$WALK_HEADLESS"
    tmx resize-window -t game -x 81 -y 31
    COLS=81 ROWS=31
    expect after redefined utf8 --seed $SEED --keys "$WALK_HEADLESS"
    keys Up
    expect moved redefined utf8 --seed $SEED --keys "$WALK_HEADLESS UP"
}

case_too_small() {
    start 100 40 -- --seed $SEED --no-record
    keys Down
    expect first redefined utf8 --seed $SEED --keys "DOWN"
    tmx resize-window -t game -x 40 -y 10
    wait_until "the message of a small terminal" pane_has "Dusklin needs a terminal of 64 x 18"
    [ "$(tmx capture-pane -p -t game | grep -c .)" = 1 ] || fail "more than the one line: $(tmx capture-pane -p -t game)"
    # No blind moves: keys wait for a picture.
    keys Down Down
    tmx resize-window -t game -x 100 -y 40
    expect grown redefined utf8 --seed $SEED --keys "DOWN"
    keys Down
    expect goes_on redefined utf8 --seed $SEED --keys "DOWN DOWN"
}

case_escape() {
    # With curses' own wait for the rest of a sequence (a second) Esc would take that long.
    local best=999999
    for _ in 1 2 3; do
        start 100 40 -- --seed $SEED --no-record
        expect ready redefined utf8 --seed $SEED
        local before after
        before=$(date +%s%N)
        keys Escape
        wait_until "Esc to quit" test -s status.txt
        after=$(date +%s%N)
        tmx kill-session -t game
        local took=$(((after - before) / 1000000))
        [ $took -lt $best ] && best=$took
    done
    [ $best -lt 600 ] || fail "Esc took $best ms to quit the game"
}

case_hangup() {
    # SIGHUP with the terminal still there: it is put back, and the recording holds every key.
    start 100 40 -- --seed $SEED --record hup.log
    keys "${WALK_TMUX[@]}"
    expect walked redefined utf8 --seed $SEED --keys "$WALK_HEADLESS"
    kill -HUP "$(program_pid)"
    wait_exit 129
    local want
    want=$("$HEADLESS" --seed $SEED --keys "$WALK_HEADLESS" --write-log want.log >/dev/null 2>&1 && log_keys want.log)
    [ "$(log_keys hup.log)" = "$want" ] || fail "recorded $(log_keys hup.log), expected $want"
    # SIGTERM and SIGINT (from kill: in raw mode Ctrl+C is the game's key) as SIGHUP.
    local signal
    for signal in TERM:143 INT:130; do
        start 100 40 -- --seed $SEED --record "${signal%:*}.log"
        keys Down
        expect "${signal%:*}" redefined utf8 --seed $SEED --keys "DOWN"
        kill -"${signal%:*}" "$(program_pid)"
        wait_exit "${signal#*:}"
        [ "$(log_keys "${signal%:*}.log")" = "40" ] || fail "recorded $(log_keys "${signal%:*}.log"), expected 40"
    done
    # The connection gone: the pane closed under the program.
    start 100 40 -- --seed $SEED --record gone.log
    keys Down Down Left
    expect moved redefined utf8 --seed $SEED --keys "DOWN DOWN LEFT"
    local pid
    pid=$(program_pid)
    tmx kill-server
    wait_until "the program to end" eval '! kill -0 '"$pid"' 2>/dev/null'
    [ "$(log_keys gone.log)" = "40 40 37" ] || fail "recorded $(log_keys gone.log), expected 40 40 37"
}

# colours MODE VAR=VALUE...: the walk's picture in a colour mode the terminal leads to.
colours() {
    local mode=$1
    shift
    start 100 40 "$@" -- --seed $SEED --no-record
    keys "${WALK_TMUX[@]}"
    expect walk "$mode" utf8 --seed $SEED --keys "$WALK_HEADLESS"
}

case_colours_256() { colours 256 DUSKLIN_COLOURS=256; }
case_colours_16() { colours 16 DUSKLIN_COLOURS=16; }
case_colours_8() { colours 8 TERM=xterm; }
case_colours_direct() { colours direct COLORTERM=truecolor; }

case_ascii() {
    start 100 40 LANG=C -- --seed $SEED --no-record
    keys "${WALK_TMUX[@]}"
    expect walk redefined ascii --seed $SEED --keys "$WALK_HEADLESS"
}

case_playback() {
    "$HEADLESS" --seed $SEED --keys "$WALK_HEADLESS" --write-log walk.log 2>/dev/null || fail "no key log"
    start 100 40 -- walk.log
    wait_until "the playback marker" pane_has PLAYBACK
    # One recorded key per key press, whatever the key, and one more that ends the playback.
    for _ in $(seq 19); do keys i; done
    expect played redefined utf8 walk.log
    pane_has PLAYBACK && fail "the playback did not end"
    keys Down
    expect live redefined utf8 walk.log --keys "DOWN"
}

# What the run says on standard error while it plays, when that is the terminal, is told once the
# game is over instead of over the picture.
case_messages() {
    STDERR_IN_PANE=1 start 100 40 XDG_DATA_HOME=/dev/null/data DUSKLIN_DEBUG=1 -- --seed $SEED
    keys x
    expect after_x redefined utf8 --seed $SEED --keys "X"
    pane_has "not recorded" && fail "a message over the picture"
    keys Escape
    wait_exit 0
    # Joined, as the shell's screen wraps the long line.
    wait_until "the held messages" eval 'tmx capture-pane -p -J -t game | grep -q "this run is not recorded"'
    pane_has "Key 88 pressed" || fail "no debug line after the game: $(tmx capture-pane -p -t game)"
}

# The command line, as the Linux window's, and a refusal to run without a terminal.
case_options() {
    "$TTY" --help >help.txt 2>&1 || fail "--help failed: $(cat help.txt)"
    for want in "usage: dusklin-tty [--seed N] [--record FILE | --no-record] [KEYLOG]" "Ctrl+8, Ctrl+9, Ctrl+I" \
        "Ctrl+keypad + and -                          Ctrl+X then + or -" "$XDG_DATA_HOME/dusklin/recordings"; do
        grep -qF -- "$want" help.txt || fail "--help does not say '$want': $(cat help.txt)"
    done
    local args status
    for args in "--seed" "--seed x" "--bogus" "--record a --no-record" "a.log --seed 1" "a.log b.log"; do
        # shellcheck disable=SC2086
        "$TTY" $args </dev/null >out.txt 2>&1
        status=$?
        [ $status = 2 ] || fail "dusklin-tty $args: status $status, expected 2: $(cat out.txt)"
    done
    "$TTY" --seed 1 --no-record </dev/null >out.txt 2>&1
    status=$?
    [ $status = 1 ] && grep -q "must be a terminal" out.txt || fail "without a terminal: status $status: $(cat out.txt)"
}

case "$CASE" in
options | messages | walk | popup | help_chart | lock | knockout | ending | ctrl_keys | ctrl_other_keys | ctrl_prefix | resize | \
    too_small | escape | hangup | colours_256 | colours_16 | colours_8 | colours_direct | ascii | playback)
    "case_$CASE"
    ;;
*) fail "unknown case" ;;
esac
echo "PASS (tty $CASE)"
