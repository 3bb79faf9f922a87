#!/bin/bash
# One test of a window front end, used as a player would: the program runs on a private X
# display, gets real key presses, writes its frames and recordings, and is closed.
#
#   window_test.sh CASE FRONT     CASE: window | keys | frames | resize | endings | replays |
#                                       messages | recordings | hostile | scale | fullscreen |
#                                       continue | help | nogl (or prefix)
#                                 FRONT: sdl | wine
#
# Environment: DUSKLIN (the Linux program), DUSKLIN_EXE (the Windows program), DUSKLIN_REPLAY_EXE
# (the Windows replayer), HEADLESS (the headless program), CLOSE_WINDOW (the helper that closes a
# window), WORK (a scratch folder), WINEPREFIX (for wine), CROSS_LOGS (the key logs of the replays
# case); KEEP_FRAMES set keeps the capture files of a passing endings case.
set -u

CASE=$1
FRONT=$2
WINDOW_WAIT=20 # seconds for the window to appear; Wine's first start takes longer
[ "$FRONT" = wine ] && WINDOW_WAIT=90

XVFB_PID=""
WM_PID=""
PROGRAM_PID=""
# The last program started, and where its standard error goes; both outlive its end.
LAST_PROGRAM=""
PROGRAM_ERR=""

# The failure, then the end of the X server's log and of the program's standard error, which
# tell a lost display from a program that went wrong.
fail() {
    {
        echo "FAIL ($FRONT $CASE): $*"
        if [ -n "$XVFB_PID" ]; then
            local state=running
            kill -0 "$XVFB_PID" 2>/dev/null || state="no longer running"
            echo "--- Xvfb on ${DISPLAY:-no display yet} (pid $XVFB_PID, $state), the end of $WORK/xvfb.log:"
            tail -n 25 "$WORK/xvfb.log" 2>/dev/null
        fi
        if [ -n "$PROGRAM_ERR" ]; then
            echo "--- $LAST_PROGRAM, the end of $PROGRAM_ERR:"
            tail -n 25 "$PROGRAM_ERR" 2>/dev/null | tr -d '\r'
        fi
    } >&2
    exit 1
}
cleanup() {
    [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
    # The next Wine test must not meet this server on its way out: -k only asks it to end.
    [ "$FRONT" = wine ] && { wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; }
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT

rm -rf "$WORK" && mkdir -p "$WORK" || fail "cannot make $WORK"
cd "$WORK" || exit 1

if [ "$FRONT" = wine ]; then
    [ -f "$DUSKLIN_EXE" ] || fail "$DUSKLIN_EXE is missing: build it with 'make mingw'"
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
else
    [ -x "$DUSKLIN" ] || fail "$DUSKLIN is missing"
fi
# Runs are kept in the user's data folder unless told otherwise: here, in the case's own.
export XDG_DATA_HOME="$WORK/data"
# Mesa keeps some memory to the end, which is none of the game's leaks.
export ASAN_OPTIONS=detect_leaks=0

# A display of our own: Xvfb picks a free number and tells it through a file descriptor, and
# answers before anything else connects. Without -noreset the server resets whenever its last
# client leaves and drops the connections still in their setup: a program starting just as an
# xdotool call or the program before it quits would find no display. -audit 4 logs each client's
# coming and going, for the failure message.
# SCREEN is the screen's size; XVFB_ARGS are more options for the server.
SCREEN=1280x1024
XVFB_ARGS=()
start_display() {
    rm -f display.txt
    Xvfb "${XVFB_ARGS[@]}" -displayfd 3 -screen 0 "${SCREEN}x24" -nolisten tcp -noreset -audit 4 3>display.txt 2>xvfb.log &
    XVFB_PID=$!
    for _ in $(seq 300); do
        [ -s display.txt ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    [ -s display.txt ] || fail "Xvfb did not tell its display number"
    export DISPLAY=":$(head -1 display.txt)"
    for _ in $(seq 300); do
        xdpyinfo >/dev/null 2>&1 && return 0
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    fail "Xvfb does not answer on $DISPLAY"
}

# start_program ARGS...: the front end with ARGS on its command line.
start_program() {
    if [ "$FRONT" = wine ]; then
        wine "$DUSKLIN_EXE" "$@" >program.out 2>program.err &
    else
        "$DUSKLIN" "$@" >program.out 2>program.err &
    fi
    PROGRAM_PID=$!
    LAST_PROGRAM="the program (pid $PROGRAM_PID)"
    PROGRAM_ERR=$PWD/program.err
}

# Waits for the game's window, focuses it and sets WINDOW; the title must be the game's own.
find_window() {
    WINDOW=""
    for _ in $(seq $((WINDOW_WAIT * 4))); do
        WINDOW=$(xdotool search --onlyvisible --name '^Dusklin$' 2>/dev/null | head -1)
        [ -n "$WINDOW" ] && break
        if ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
            wait "$PROGRAM_PID"
            fail "the program ended with status $? before showing its window: $(cat program.out)"
        fi
        sleep 0.25
    done
    [ -n "$WINDOW" ] || fail "no visible window titled Dusklin after $WINDOW_WAIT s"
    sleep 1 # the first paint
    xdotool windowfocus --sync "$WINDOW" || fail "cannot focus the window"
}

# wait_exit STATUS: the program must end within 20 s with this exit status.
wait_exit() {
    for _ in $(seq 80); do
        kill -0 "$PROGRAM_PID" 2>/dev/null || break
        sleep 0.25
    done
    kill -0 "$PROGRAM_PID" 2>/dev/null && fail "the program is still running"
    wait "$PROGRAM_PID"
    local status=$?
    PROGRAM_PID=""
    [ "$status" = "$1" ] || fail "exit status $status, expected $1"
}

# bytes FILE [SKIP]: the file's bytes from offset SKIP as decimal numbers on one line.
bytes() { od -An -v -tu1 -j "${2:-0}" "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# write_key_log FILE SEED BYTE...: a key log of version 0 with these key records.
write_key_log() {
    local file=$1 seed=$2
    shift 2
    printf '\0\0\0\0' >"$file"
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((seed & 255)) $((seed >> 8 & 255)) \
        $((seed >> 16 & 255)) $((seed >> 24 & 255)))" >>"$file"
    for b in "$@"; do printf "$(printf '\\%03o' "$b")" >>"$file"; done
}

case_window() {
    start_display
    start_program
    find_window
    xprop -id "$WINDOW" WM_NAME | grep -qx 'WM_NAME([A-Z_]*) = "Dusklin"' ||
        fail "title: $(xprop -id "$WINDOW" WM_NAME)"
    local size
    size=$(xwininfo -id "$WINDOW" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    [ "$size" = 1024x768 ] || fail "client area $size, expected 1024x768"
    # The close button of a window manager: the game ends as if it had quit.
    "$CLOSE_WINDOW" "$WINDOW" || fail "cannot ask the window to close"
    wait_exit 0
}

# Key presses and the virtual-key codes the game must record for them; Shift, Ctrl, the
# Windows and menu keys are never recorded, F10 and Alt without Ctrl never reach the game.
KEYS=(
    Up Down Left Right Home End Prior Next Insert Delete
    79 80 81 83 84 85 87 88 89 90 91 86 82 # keypad 7 8 9 4 5 6 1 2 3 0 . + - by key code
    Num_Lock
    79 80 81 83 84 85 87 88 89 90 91 86 82
    shift+80 shift+91 # Shift undoes NumLock
    Num_Lock
    ctrl+u ctrl+8 ctrl+1 ctrl+Up ctrl+80 ctrl+a ctrl+a
    u i o j k l 7 8 9 1 0 shift+k
    space F1 F2 F2 F1 F10 alt+x 133 135 # Super_L and Menu by key code
    ctrl+alt+x # with Ctrl, Alt is an ordinary key
)
RECORDED="38 40 37 39 36 35 33 34 45 46
    36 38 33 37 12 39 35 40 34 45 46 107 109
    144
    103 104 105 100 101 102 97 98 99 96 110 107 109
    38 46
    144
    17 85 17 56 17 49 17 38 17 38 17 65 17 65
    85 73 79 74 75 76 55 56 57 49 48 75
    32 112 113 113 112
    17 18 17 88"

case_keys() {
    local log=recorded.log
    start_display
    if [ "$FRONT" = wine ]; then
        DUSKLIN_RECORD=$log start_program
    else
        start_program --seed 4711 --record "$log"
    fi
    find_window
    xdotool key --delay 40 "${KEYS[@]}" || fail "xdotool failed"
    # A held key repeats as key presses.
    xdotool keydown i && sleep 1.5 && xdotool keyup i || fail "xdotool failed"
    # Ctrl+R restarts the game, which leaves any lock picking a step began, so Esc quits.
    xdotool key --delay 40 ctrl+r Escape || fail "xdotool failed"
    wait_exit 0
    [ -f "$log" ] || fail "no recording was written"
    [ "$(bytes "$log" | cut -d' ' -f1-4)" = "0 0 0 0" ] || fail "recording version: $(bytes "$log" | cut -d' ' -f1-4)"
    if [ "$FRONT" = sdl ]; then
        [ "$(bytes "$log" | cut -d' ' -f5-8)" = "103 18 0 0" ] || fail "recording seed: $(bytes "$log" | cut -d' ' -f5-8)"
    fi
    local got expected
    got=$(bytes "$log" 8)
    expected="$(echo $RECORDED)( 73){2,} 17 82 27"
    [[ "$got" =~ ^$expected$ ]] || fail "recorded keys differ:
  expected: $expected
  got:      $got"
}

# The frames of a played-back key log: after F3 every paint is a bitmap file, and each must be
# the headless program's file of the same name, byte for byte.
FRAMES_LOG=(98 32 114 112 17 83 102 17 68 113) # Numpad2 Space F3 F1 Ctrl+S Numpad6 Ctrl+D F2
FRAMES_BEFORE_F3=2 # records before F3
FRAMES_AFTER_F3=5  # records after it

# wait_file NAME [SIZE]: the program must write this capture file, at least SIZE bytes of it
# (by default a bitmap's headers), within 30 s.
wait_file() {
    local size=${2:-54}
    file_written "$1" "$size" 600 || fail "no $1 of $size bytes after 30 s"
}

# file_written NAME SIZE TICKS: whether the program writes at least SIZE bytes of the file within
# TICKS twentieths of a second.
file_written() {
    for _ in $(seq "$3"); do
        [ -f "$1" ] && [ "$(stat -c %s "$1")" -ge "$2" ] && return 0
        kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended before writing $1"
        sleep 0.05
    done
    return 1
}

# same_frame EXPECTED GOT: a window's capture file must be the headless program's, byte for byte.
same_frame() {
    cmp -s "$1" "$2" && return 0
    local diff pixels
    diff="$WORK/diff-$(basename "${2%.bmp}").png"
    pixels=$(compare -metric AE "$1" "$2" "$diff" 2>&1)
    fail "$2 differs from the headless frame $1: $(cmp "$1" "$2" | head -1), $pixels pixels differ (see $diff)"
}

# same_frames HEADLESS_DIR WINDOW_DIR: the window wrote the headless program's capture files, the
# same names and the same bytes.
same_frames() {
    local expected got name
    expected=$(cd "$1" && ls dusklin*.bmp 2>/dev/null)
    got=$(cd "$2" && ls dusklin*.bmp 2>/dev/null)
    [ "$got" = "$expected" ] || fail "frames written: ${got//$'\n'/ }, expected: ${expected//$'\n'/ }"
    for name in $expected; do same_frame "$1/$name" "$2/$name"; done
}

case_frames() {
    write_key_log frames.log 20240601 "${FRAMES_LOG[@]}"
    mkdir headless window
    (cd headless && "$HEADLESS" ../frames.log >out.txt 2>&1) || fail "the headless program failed: $(cat headless/out.txt)"
    local expected
    expected=$(cd headless && ls dusklin*.bmp 2>/dev/null)
    # Every record after F3 paints, and so does the end of the playback.
    [ "$(echo "$expected" | wc -w)" = $((FRAMES_AFTER_F3 + 1)) ] ||
        fail "the headless program wrote $(echo $expected | wc -w) frames, expected $((FRAMES_AFTER_F3 + 1))"

    start_display
    cd window || exit 1
    start_program ../frames.log
    find_window
    # One press per record releases it; the picture of each is complete before the next press,
    # so no paint is merged with another and F3 starts with the next record's paint.
    local i
    for i in $(seq 0 $FRAMES_BEFORE_F3); do
        xdotool key F12 || fail "xdotool failed"
        sleep 1
    done
    for name in $expected; do
        xdotool key F12 || fail "xdotool failed"
        wait_file "$name"
        sleep 0.3
    done
    xdotool key Escape || fail "xdotool failed"
    wait_exit 0
    cd ..
    same_frames headless window
}

# count_frames: how many capture files the program has written so far.
count_frames() { ls dusklin*.bmp 2>/dev/null | wc -l; }

# A resize is one paint, so one file, and it shows the new size: it must be the headless
# program's frame of that size. The width 803 pads each row of 2409 bytes with 3 bytes.
RESIZE_LOG=(114 32) # F3 Space: capture starts with Space's paint

case_resize() {
    write_key_log resize.log 4711 "${RESIZE_LOG[@]}"
    mkdir headless window
    (cd headless && "$HEADLESS" --size 803x600 ../resize.log >out.txt 2>&1) ||
        fail "the headless program failed: $(cat headless/out.txt)"
    [ -f headless/dusklin0000.bmp ] || fail "the headless program wrote no frame"

    start_display
    cd window || exit 1
    start_program ../resize.log
    find_window
    xdotool key F12 && sleep 1 && xdotool key F12 || fail "xdotool failed"
    wait_file dusklin0000.bmp
    sleep 1
    [ "$(count_frames)" = 1 ] || fail "Space wrote $(count_frames) files, expected 1"
    xdotool windowsize --sync "$WINDOW" 803 600 || fail "cannot resize the window"
    wait_file dusklin0001.bmp
    sleep 2 # room for a second paint to show up
    [ "$(count_frames)" = 2 ] || fail "the resize wrote $(($(count_frames) - 1)) files, expected 1"
    same_frame ../headless/dusklin0000.bmp dusklin0001.bmp
    xdotool key F12 Escape || fail "xdotool failed"
    wait_exit 0
}

# x_key NAME: sets XKEY to the xdotool key for a headless key name. Without NumLock the keypad's
# 5 is VK_CLEAR, and xdotool reaches it only by its key code.
x_key() {
    local name=${1#Ctrl+} modifier=""
    [ "$name" != "$1" ] && modifier=ctrl+
    case $name in
    UP | DOWN | LEFT | RIGHT | HOME | END | PRIOR | NEXT) name=${name,,} && name=${name^} ;;
    CLEAR) name=84 ;;
    ESCAPE) name=Escape ;;
    F[1-9] | F1[0-2]) ;;
    [A-Z]) name=${name,,} ;;
    *) return 1 ;;
    esac
    XKEY=$modifier$name
}

# start_game SEED: the front end with a live first game from SEED. The Windows program takes
# its seed only from a key log, so it plays back one that holds no keys and leaves it at the
# first press; the paint of that press must be over before a capture starts.
start_game() {
    if [ "$FRONT" = wine ]; then
        write_key_log seed.log "$1"
        start_program seed.log
        find_window
        xdotool key F12 || fail "xdotool failed"
        sleep 1
    else
        start_program --seed "$1"
        find_window
    fi
}

# play_frames KEY...: presses the keys in the window one by one, each after the frame of the key
# before it is written whole (as large as the headless program's), so that no paints merge.
play_frames() {
    local key name n
    n=$(count_frames)
    for key in "$@"; do
        x_key "$key" || fail "no xdotool key for $key"
        xdotool key "$XKEY" || fail "xdotool failed"
        name=$(printf 'dusklin%04d.bmp' "$n")
        [ -f "../headless/$name" ] || fail "$key paints a frame the headless program did not paint"
        wait_file "$name" "$(stat -c %s "../headless/$name")"
        n=$((n + 1))
    done
}

# Both ends of one game, played with real keys from the bow cabin next to the Captain's round.
# First out to the quay and up to the lamps at the gate, where the guard in the street behind
# the portcullis sees the thief, chases him and knocks him out. Then the knock-out screen's
# Ctrl+R, and the same game again: all the gold, out on deck to meet the Captain on his round,
# a bump that asks him and Ctrl with the same direction that sets sail.
ENDINGS_SEED=1
KNOCKOUT_KEYS=(DOWN DOWN DOWN NEXT NEXT NEXT NEXT RIGHT RIGHT RIGHT RIGHT RIGHT PRIOR
    UP UP UP UP UP UP UP UP UP UP UP UP PRIOR RIGHT CLEAR CLEAR CLEAR CLEAR CLEAR CLEAR CLEAR)
SAIL_KEYS=(Ctrl+R Ctrl+W DOWN DOWN DOWN CLEAR CLEAR CLEAR CLEAR CLEAR CLEAR DOWN NEXT Ctrl+NEXT)

# state_has FILE PATTERN WHAT: the headless state must match the extended regular expression.
state_has() { grep -Eq "$2" "$1" || fail "the keys no longer lead to $3: see $WORK/$1"; }

case_endings() {
    mkdir headless window
    # The runs must still end as they are meant to, or the frames would show some other game.
    "$HEADLESS" --seed $ENDINGS_SEED --keys "${KNOCKOUT_KEYS[*]}" --state knockout.json >headless/out.txt 2>&1 ||
        fail "the headless program failed: $(cat headless/out.txt)"
    # Only a chasing guard knocks, and only a guard marks the thief as spotted.
    state_has knockout.json '"spotted": true' "a spotted thief"
    state_has knockout.json '"gameOver": true' "a game over"
    state_has knockout.json '"text":"Unconsciousness prevails' "the knock-out screen"
    (cd headless && "$HEADLESS" --seed $ENDINGS_SEED --keys "F3 ${KNOCKOUT_KEYS[*]} ${SAIL_KEYS[*]}" \
        --state ../sailed.json >out.txt 2>&1) || fail "the headless program failed: $(cat headless/out.txt)"
    state_has sailed.json '"gameOver": true' "a game over"
    state_has sailed.json '"text":"The ship weighed anchor at dawn' "the ending screen"
    local keys=$((${#KNOCKOUT_KEYS[@]} + ${#SAIL_KEYS[@]}))
    [ "$(cd headless && count_frames)" = $keys ] ||
        fail "the headless program wrote $(cd headless && count_frames) frames for $keys keys that each paint one"

    start_display
    cd window || exit 1
    start_game $ENDINGS_SEED
    # Capture starts with the next key's paint.
    xdotool key F3 || fail "xdotool failed"
    play_frames "${KNOCKOUT_KEYS[@]}" "${SAIL_KEYS[@]}"
    xdotool key Escape || fail "xdotool failed"
    wait_exit 0
    cd ..
    same_frames headless window
    # Some 50 frames of 2 MB each: a passing run keeps none unless asked to.
    [ -n "${KEEP_FRAMES:-}" ] || rm -f headless/dusklin*.bmp window/dusklin*.bmp
}

# The start of a few of the random key logs the cross-build tests record (CROSS_LOGS), frame for
# frame: F3 before the first record, then one press per record, waiting for the frame of each
# record that paints (the .paints file beside the log says which do) before the next press.
REPLAY_LOGS=(run000 run001 run002)
REPLAY_RECORDS=20

case_replays() {
    [ -d "${CROSS_LOGS:-}" ] || fail "no key logs in '${CROSS_LOGS:-}'"
    start_display
    local run
    for run in "${REPLAY_LOGS[@]}"; do
        local bytes_in=($(bytes "$CROSS_LOGS/$run.log" 8)) paints=($(cat "$CROSS_LOGS/$run.paints"))
        # The first REPLAY_RECORDS records, a Ctrl marker with its key.
        local kept=() records=0 i=0
        while [ $i -lt ${#bytes_in[@]} ] && [ $records -lt $REPLAY_RECORDS ]; do
            [ "${bytes_in[$i]}" = 17 ] && kept+=(17) && i=$((i + 1))
            kept+=("${bytes_in[$i]}")
            i=$((i + 1))
            records=$((records + 1))
        done
        paints=("${paints[@]:0:$records}")
        mkdir "$run" "$run/headless" "$run/window"
        cd "$run" || exit 1
        # The log's own header, then F3 and the records kept.
        head -c 8 "$CROSS_LOGS/$run.log" >replay.log
        local b
        for b in 114 "${kept[@]}"; do printf "$(printf '\\%03o' "$b")" >>replay.log; done
        (cd headless && "$HEADLESS" ../replay.log >out.txt 2>&1) || fail "the headless program failed: $(cat headless/out.txt)"
        local painting=0 flag
        for flag in "${paints[@]}"; do painting=$((painting + flag)); done
        # The end of the playback paints too.
        [ "$(cd headless && count_frames)" = $((painting + 1)) ] ||
            fail "$run: the headless program wrote $(cd headless && count_frames) frames, expected $((painting + 1))"

        cd window || exit 1
        start_program ../replay.log
        find_window
        xdotool key F12 || fail "xdotool failed" # F3
        sleep 1
        local n=0 name
        for flag in "${paints[@]}" 1; do
            xdotool key F12 || fail "xdotool failed"
            if [ "$flag" = 1 ]; then
                name=$(printf 'dusklin%04d.bmp' "$n")
                wait_file "$name" "$(stat -c %s "../headless/$name")"
                n=$((n + 1))
            else
                sleep 0.3
            fi
        done
        sleep 0.5
        xdotool key Escape || fail "xdotool failed"
        wait_exit 0
        cd ..
        same_frames headless window
        [ -n "${KEEP_FRAMES:-}" ] || rm -f headless/dusklin*.bmp window/dusklin*.bmp
        cd ..
    done
}

# expect_said PATTERN: the program's standard error must hold a line matching PATTERN (grep -E);
# Windows ends its lines with CR LF.
expect_said() {
    tr -d '\r' <program.err | grep -Eq "$1" || fail "standard error does not say /$1/"
}

# Faults are told on standard error while the game goes on: a key log that cannot be opened
# (a new game starts and quits with Esc), a recording that cannot be opened, and one that fails
# while it is written, which is told once however many keys follow.
case_messages() {
    start_display
    start_program missing.log
    find_window
    xdotool key Escape || fail "xdotool failed"
    wait_exit 0
    expect_said "^dusklin: cannot open the key log 'missing.log' \(.+\); a new game starts instead$"

    if [ "$FRONT" = wine ]; then
        DUSKLIN_RECORD='no-such-folder\run.log' start_program
    else
        start_program --record no-such-folder/run.log
    fi
    find_window
    xdotool key --delay 40 space space Escape || fail "xdotool failed"
    wait_exit 0
    expect_said "^dusklin: cannot open the recording 'no-such-folder.run.log' \(.+\); this run is not recorded$"

    if [ "$FRONT" = wine ]; then
        DUSKLIN_RECORD='Z:\dev\full' start_program
    else
        start_program --record /dev/full
    fi
    find_window
    xdotool key --delay 40 space space F5 ctrl+d Escape || fail "xdotool failed"
    wait_exit 0
    expect_said "^dusklin: cannot write to the recording '(/dev/full|Z:.dev.full)' \(.+\); the rest of this run is not recorded$"
    [ "$(grep -c 'cannot write' program.err)" = 1 ] || fail "the failure was told more than once"
}

# Hostile files: key logs that are a FIFO with no writer, a folder or an endless device are
# refused before they are opened, and a new game starts; a FIFO is not recorded into; a capture
# file whose name a folder holds skips that frame only. Under Wine the Windows replayer of the
# cross-build tests refuses a folder among its logs too.
case_hostile() {
    start_display
    mkfifo pipe.log || fail "mkfifo failed"
    mkdir folder.log
    local zero=/dev/zero
    [ "$FRONT" = wine ] && zero='Z:\dev\zero'
    local log
    for log in pipe.log folder.log "$zero"; do
        start_program "$log"
        find_window
        if [ "$FRONT" = wine ] && [ "$log" = "$zero" ]; then
            # Wine shows the device to a Windows program as a file of zeroes without end: it
            # plays back, a record per key press, until Esc leaves the playback; the next quits.
            xdotool key --delay 100 space space Escape Escape || fail "xdotool failed"
            wait_exit 0
            continue
        fi
        xdotool key Escape || fail "xdotool failed"
        wait_exit 0
        local refusal="cannot open the key log '${log//\\/.}' \(it is (a FIFO|a folder|a device), not a file\)"
        # Wine shows a FIFO to a Windows program as an empty file, which does not wait either.
        [ "$FRONT" = wine ] && [ "$log" = pipe.log ] &&
            refusal="($refusal|the key log 'pipe.log' is shorter than its 8-byte header)"
        expect_said "^dusklin: $refusal; a new game starts instead$"
    done

    mkfifo record.fifo || fail "mkfifo failed"
    if [ "$FRONT" = wine ]; then
        DUSKLIN_RECORD=record.fifo start_program
    else
        start_program --record record.fifo
    fi
    find_window
    xdotool key --delay 40 space space Escape || fail "xdotool failed"
    wait_exit 0
    # Wine opens a FIFO for a Windows program without waiting and takes what is written to it
    # without error, so there the game only has to go on.
    [ "$FRONT" = wine ] ||
        expect_said "^dusklin: cannot open the recording 'record.fifo' \(it is a FIFO\); this run is not recorded$"

    mkdir dusklin0000.bmp
    DUSKLIN_NO_RECORD=1 start_program
    find_window
    # Keys that come before a paint share it, so a press that must paint a frame of its own is
    # not known to have done so: Spaces go on until the frame after the blocked one is written.
    xdotool key F3 space || fail "xdotool failed"
    local presses=1
    until file_written dusklin0001.bmp 54 20; do
        [ $presses -lt 20 ] || fail "no frame after the blocked one for $presses Spaces: $(ls)"
        xdotool key space || fail "xdotool failed"
        presses=$((presses + 1))
    done
    xdotool key F3 Escape || fail "xdotool failed"
    wait_exit 0
    [ -d dusklin0000.bmp ] || fail "the folder in the capture's way is gone"
    [ "$(head -c 2 dusklin0001.bmp 2>/dev/null)" = BM ] || fail "no capture after the blocked one: $(ls)"

    if [ "$FRONT" = wine ]; then
        local replay=${DUSKLIN_REPLAY_EXE:-}
        [ -f "$replay" ] || fail "the replayer '$replay' is missing: build it with 'make mingw'"
        mkdir -p logs/x.log
        PROGRAM_ERR=$PWD/program.err LAST_PROGRAM="the replayer"
        timeout 60 wine "$replay" logs out >program.out 2>program.err
        local status=$?
        [ "$status" = 2 ] || fail "the replayer ended with status $status"
        expect_said "^dusklin-replay: cannot read the key log 'logs.x\.log' \(it is a folder, not a file\)$"
    fi
}

# recordings_folder: sets FOLDER and DUSKLIN_DIR to the kept recordings' folder and its parent.
# Wine takes APPDATA from its prefix, not from the environment.
recordings_folder() {
    if [ "$FRONT" = wine ]; then
        local appdata
        appdata=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
        DUSKLIN_DIR=$(winepath -u "$appdata" 2>/dev/null)/Dusklin
        [ "$DUSKLIN_DIR" != /Dusklin ] || fail "cannot find APPDATA in the Wine prefix"
    else
        DUSKLIN_DIR=$XDG_DATA_HOME/dusklin
    fi
    FOLDER=$DUSKLIN_DIR/recordings
}

# recordings: the names in FOLDER, one line each, sorted.
recordings() { ls "$FOLDER" 2>/dev/null | sort; }

# play_and_quit ARGS...: the front end with ARGS, two Spaces, then Esc.
play_and_quit() {
    start_program "$@"
    find_window
    xdotool key --delay 40 space space Escape || fail "xdotool failed"
    wait_exit 0
}

# Every run is kept without being asked: the folder is made when missing, one file a run named by
# date and time holds the run's keys, the newest 50 stay and other files are left alone; a
# played-back run and DUSKLIN_NO_RECORD (or --no-record) keep nothing there, DUSKLIN_RECORD keeps
# the run in its own file instead; a folder that cannot be made is told and the game is played all
# the same.
case_recordings() {
    start_display
    recordings_folder
    rm -rf "$DUSKLIN_DIR"
    play_and_quit
    local first
    first=$(recordings)
    [[ "$first" =~ ^dusklin-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}-seed([0-9]+)\.log$ ]] || fail "recordings kept: $first"
    # The name's seed is the one in the log's header.
    local seed=${BASH_REMATCH[1]}
    [ "$(bytes "$FOLDER/$first" | cut -d' ' -f5-8)" = "$((seed & 255)) $((seed >> 8 & 255)) $((seed >> 16 & 255)) $((seed >> 24))" ] ||
        fail "the name's seed $seed is not the header's: $(bytes "$FOLDER/$first" | cut -d' ' -f5-8)"
    [ "$(bytes "$FOLDER/$first" | cut -d' ' -f1-4)" = "0 0 0 0" ] || fail "recording version: $(bytes "$FOLDER/$first")"
    [ "$(bytes "$FOLDER/$first" 8)" = "32 32 27" ] || fail "recorded keys: $(bytes "$FOLDER/$first" 8)"

    # 50 older ones, the oldest first by date and time, and a file of the player's own.
    rm -f "$FOLDER/$first"
    local i
    for i in $(seq -w 0 49); do
        write_key_log "$FOLDER/dusklin-2020-01-01-0000$i.log" 1
        touch -d "2020-01-01 00:00:$i" "$FOLDER/dusklin-2020-01-01-0000$i.log"
    done
    echo notes >"$FOLDER/notes.txt"
    local before
    before=$(recordings)
    write_key_log seed.log 5
    play_and_quit seed.log
    [ "$(recordings)" = "$before" ] || fail "a played-back run changed the recordings"
    if [ "$FRONT" = wine ]; then
        DUSKLIN_NO_RECORD=1 play_and_quit
    else
        play_and_quit --no-record
    fi
    [ "$(recordings)" = "$before" ] || fail "a run that was not to be recorded changed the recordings"
    # A file chosen on purpose is recorded even with the kept recordings turned off.
    DUSKLIN_NO_RECORD=1 DUSKLIN_RECORD=chosen.log play_and_quit
    [ "$(recordings)" = "$before" ] || fail "a run recorded to a chosen file changed the recordings"
    [ "$(bytes chosen.log 8)" = "32 32 27" ] || fail "the chosen recording holds: $(bytes chosen.log 8)"
    play_and_quit
    local after expected
    after=$(recordings)
    expected=$( (echo "$before" | grep -v -e notes.txt -e dusklin-2020-01-01-000000.log; echo notes.txt) | sort)
    [ "$(echo "$after" | grep -v -e '^dusklin-20[3-9]' -e '^dusklin-202[1-9]')" = "$expected" ] ||
        fail "after the 51st run: $(echo $after)"
    [ "$(echo "$after" | wc -l)" = 51 ] || fail "after the 51st run, $(echo "$after" | wc -l) files: $(echo $after)"

    # A file where the folder should be: told, and the game goes on.
    rm -rf "$DUSKLIN_DIR"
    echo in-the-way >"$DUSKLIN_DIR"
    start_program
    find_window
    xdotool key --delay 40 F1 space Escape || fail "xdotool failed"
    wait_exit 0
    rm -f "$DUSKLIN_DIR"
    expect_said "^dusklin: cannot make the recordings folder '.*recordings' \(.+\); this run is not recorded$"
}

# client_size: the found window's client area, WIDTHxHEIGHT.
client_size() { xwininfo -id "$WINDOW" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }

# wait_size SIZE: the client area must become SIZE within 10 s.
wait_size() {
    local size
    for _ in $(seq 40); do
        size=$(client_size)
        [ "$size" = "$1" ] && return 0
        sleep 0.25
    done
    fail "client area $size, expected $1"
}

# headless_frame NAME SIZE KEYS: the headless program's capture of the last of KEYS (F3 first)
# from the game of seed 4711 in a window of SIZE, as ../headless/NAME.bmp.
headless_frame() {
    mkdir -p "../headless/$1"
    (cd "../headless/$1" && "$HEADLESS" --seed 4711 --size "$2" --keys "$3" >out.txt 2>&1) ||
        fail "the headless program failed: $(cat "../headless/$1/out.txt")"
    local last
    last=$(cd "../headless/$1" && ls dusklin*.bmp | tail -1)
    [ -n "$last" ] || fail "the headless program wrote no frame for $3 at $2"
    mv "../headless/$1/$last" "../headless/$1.bmp"
}

# wait_frame NAME EXPECTED: the window must write capture file NAME, as large as the headless
# frame EXPECTED, and it must be that frame byte for byte.
wait_frame() {
    wait_file "$1" "$(stat -c %s "$2")"
    sleep 0.3
    same_frame "$2" "$1"
}

# On a large screen the window opens at the largest whole scale at which its 64 x 48 cells fit;
# Ctrl+keypad * and / zoom in and out while the window keeps its size, and the game gets fewer or
# more cells. Every frame captured is in the game's pixels, the headless program's of the game's
# size; the zoom keys are never recorded.
case_scale() {
    SCREEN=2560x1600
    mkdir headless window
    cd window || exit 1
    start_display
    start_program --seed 4711 --record ../scaled.log
    find_window
    [ "$(client_size)" = 2048x1536 ] || fail "client area $(client_size) on a 2560x1600 screen, expected 2048x1536 (2x)"
    headless_frame double 1024x768 "F3 SPACE"
    headless_frame triple 682x512 "F3 SPACE"
    headless_frame single 2048x1536 "F3 SPACE"
    xdotool key F3 space || fail "xdotool failed"
    wait_frame dusklin0000.bmp ../headless/double.bmp
    xdotool key ctrl+KP_Multiply || fail "xdotool failed"
    wait_frame dusklin0001.bmp ../headless/triple.bmp
    # 3x is the largest that leaves the game 480 rows of its pixels: another zoom in does nothing.
    xdotool key ctrl+KP_Multiply ctrl+KP_Divide || fail "xdotool failed"
    wait_frame dusklin0002.bmp ../headless/double.bmp
    xdotool key ctrl+KP_Divide || fail "xdotool failed"
    wait_frame dusklin0003.bmp ../headless/single.bmp
    xdotool key ctrl+KP_Divide || fail "xdotool failed"  # 1x is the smallest
    sleep 1
    [ "$(count_frames)" = 4 ] || fail "zooming past the scales painted: $(ls dusklin*.bmp | tail -1)"
    [ "$(client_size)" = 2048x1536 ] || fail "zooming changed the window to $(client_size)"
    xdotool key F3 Escape || fail "xdotool failed"
    wait_exit 0
    [ "$(bytes ../scaled.log 8)" = "114 32 114 27" ] || fail "recorded keys: $(bytes ../scaled.log 8)"
}

# F11 and Alt+Enter switch fullscreen, over the whole screen, and --fullscreen starts that way;
# the window goes back to its size, and neither key is recorded. On a bare X server the program
# does it itself; under a window manager (openbox) the window manager does, asked for it.
case_fullscreen() {
    mkdir headless window
    cd window || exit 1
    headless_frame screen 1280x1024 "F3 SPACE"
    headless_frame window 1024x768 "F3 SPACE"
    local manager
    for manager in none openbox; do
        start_display
        if [ "$manager" = openbox ]; then
            openbox --sm-disable >openbox.log 2>&1 &
            WM_PID=$!
            for _ in $(seq 100); do
                xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
                sleep 0.1
            done
            xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start: $(cat openbox.log)"
        fi
        rm -f dusklin*.bmp
        start_program --seed 4711 --record ../full.log --fullscreen
        find_window
        wait_size 1280x1024
        xdotool key F3 space || fail "xdotool failed"
        wait_frame dusklin0000.bmp ../headless/screen.bmp
        xdotool key F11 || fail "xdotool failed"
        wait_size 1024x768
        sleep 1
        same_frame ../headless/window.bmp "$(ls dusklin*.bmp | tail -1)"
        xdotool key alt+Return || fail "xdotool failed"
        wait_size 1280x1024
        if [ "$manager" = openbox ] && [ "$FRONT" = sdl ]; then
            xprop -id "$WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
                fail "under openbox the window is not fullscreen: $(xprop -id "$WINDOW" _NET_WM_STATE)"
        fi
        sleep 1
        same_frame ../headless/screen.bmp "$(ls dusklin*.bmp | tail -1)"
        xdotool key alt+KP_Enter || fail "xdotool failed"
        wait_size 1024x768
        xdotool key F3 Escape || fail "xdotool failed"
        wait_exit 0
        [ "$(bytes ../full.log 8)" = "114 32 114 27" ] || fail "$manager: recorded keys: $(bytes ../full.log 8)"
        [ -n "$WM_PID" ] && kill "$WM_PID" && wait "$WM_PID" 2>/dev/null
        WM_PID=""
        [ "$FRONT" = wine ] && { wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; }
        kill "$XVFB_PID" && wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=""
    done
}

# seed_bytes SEED: a key log header's seed, as bytes prints it.
seed_bytes() { echo "$(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255))"; }

# --continue replays the newest kept recording at once and plays on live from its last key: the
# Esc that quit is left out, the keys go on into the same file, and the game is where it was, as
# the headless program has it. Without a recording to continue, that is said and a new game is
# played and kept. --continue FILE continues a chosen log, however long.
case_continue() {
    start_display
    recordings_folder
    rm -rf "$DUSKLIN_DIR"
    mkdir headless window
    cd window || exit 1
    start_program --continue
    find_window
    xdotool key --delay 40 space Down Down ctrl+Down Right Escape || fail "xdotool failed"
    wait_exit 0
    expect_said "^dusklin: no kept recording to continue in '.*recordings'; a new game starts instead$"
    local kept
    kept=$(recordings)
    [ "$(echo "$kept" | wc -w)" = 1 ] || fail "recordings kept: $kept"
    local log=$FOLDER/$kept
    local seed=$(($(bytes "$log" | cut -d' ' -f5) + 256 * $(bytes "$log" | cut -d' ' -f6) +
        65536 * $(bytes "$log" | cut -d' ' -f7) + 16777216 * $(bytes "$log" | cut -d' ' -f8)))
    [ "$(bytes "$log" 8)" = "32 40 40 17 40 39 27" ] || fail "recorded keys: $(bytes "$log" 8)"

    start_program --continue
    find_window
    xdotool key F3 Left || fail "xdotool failed"
    (cd ../headless && "$HEADLESS" --seed "$seed" --keys "SPACE DOWN DOWN Ctrl+DOWN RIGHT F3 LEFT" >out.txt 2>&1) ||
        fail "the headless program failed: $(cat ../headless/out.txt)"
    wait_frame dusklin0000.bmp ../headless/dusklin0000.bmp
    xdotool key F3 Escape || fail "xdotool failed"
    wait_exit 0
    [ "$(recordings)" = "$kept" ] || fail "continuing kept another recording: $(recordings)"
    [ "$(bytes "$log" 8)" = "32 40 40 17 40 39 114 37 114 27" ] || fail "the continued recording holds: $(bytes "$log" 8)"

    # A guard's words, placed by the unseen replay for no window, and then for this one.
    "$HEADLESS" --seed 1 --keys "DOWN DOWN DOWN ESCAPE" --write-log ../spoken.log >../headless/spoken.txt 2>&1 ||
        fail "the headless program failed: $(cat ../headless/spoken.txt)"
    rm -f dusklin*.bmp ../headless/dusklin*.bmp
    start_program --continue ../spoken.log
    find_window
    xdotool key F3 84 || fail "xdotool failed" # keypad 5 without NumLock: CLEAR
    (cd ../headless && "$HEADLESS" --seed 1 --keys "DOWN DOWN DOWN F3 CLEAR" --state spoken.json >out.txt 2>&1) ||
        fail "the headless program failed: $(cat ../headless/out.txt)"
    grep -q '"text":"Halt!' ../headless/spoken.json || fail "the keys no longer lead to the guard's words"
    wait_frame dusklin0000.bmp ../headless/dusklin0000.bmp
    xdotool key Escape || fail "xdotool failed"
    wait_exit 0

    # A long run of some thousand keys, continued from a file named.
    local keys=() i
    for i in $(seq 250); do keys+=(LEFT LEFT UP CLEAR RIGHT RIGHT DOWN CLEAR); done
    "$HEADLESS" --seed 5 --keys "${keys[*]} ESCAPE" --write-log ../long.log >../headless/long.txt 2>&1 ||
        fail "the headless program failed: $(cat ../headless/long.txt)"
    rm -f dusklin*.bmp ../headless/dusklin*.bmp
    start_program --continue ../long.log
    find_window
    xdotool key F3 Up || fail "xdotool failed"
    (cd ../headless && "$HEADLESS" --seed 5 --keys "${keys[*]} F3 UP" >out.txt 2>&1) ||
        fail "the headless program failed: $(cat ../headless/out.txt)"
    wait_frame dusklin0000.bmp ../headless/dusklin0000.bmp
    xdotool key Escape || fail "xdotool failed"
    wait_exit 0
    [ "$(bytes ../long.log | cut -d' ' -f5-8)" = "$(seed_bytes 5)" ] || fail "the long log's header changed"
    [ "$(bytes ../long.log 2008)" = "114 38 27" ] || fail "the long log ends: $(bytes ../long.log 2008)"
    [ "$(stat -c %s ../long.log)" = $((8 + 2000 + 3)) ] || fail "the long log has $(stat -c %s ../long.log) bytes"
}

# Where a display has no OpenGL for the window (a server without GLX, or one that refuses the
# indirect GLX that is all a program reaches over ssh -X), one line says so and names the programs
# that play without it, and the program ends with status 1. Windows has only the window to play in.
case_nogl() {
    local how hows=(no-glx indirect)
    [ "$FRONT" = wine ] && hows=(no-glx)
    for how in "${hows[@]}"; do
        if [ "$how" = no-glx ]; then
            XVFB_ARGS=(-extension GLX)
        else
            XVFB_ARGS=()
        fi
        start_display
        if [ "$how" = indirect ]; then
            LIBGL_ALWAYS_INDIRECT=1 start_program --no-record
        else
            start_program --no-record
        fi
        wait_exit 1
        [ "$(wc -l <program.err)" = 1 ] || fail "$how: more than one line: $(cat program.err)"
        if [ "$FRONT" = wine ]; then
            expect_said "^dusklin: no OpenGL to draw the window with \(.+\)$"
        else
            expect_said "^dusklin: no OpenGL to draw the window with on this display \(.+\); [^ ]*dusklin-tty plays the game in this terminal, and [^ ]*dusklin-headless without one \(see their --help\)$"
        fi
        kill "$XVFB_PID" && wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=""
    done
}

# The Windows program prints the Linux program's usage for --help and for /?, and starts no game.
case_help() {
    start_display
    local form
    for form in --help '/?'; do
        LAST_PROGRAM="wine dusklin.exe $form" PROGRAM_ERR=$PWD/help.err
        timeout 60 wine "$DUSKLIN_EXE" "$form" >help.out 2>help.err
        local status=$?
        [ "$status" = 0 ] || fail "dusklin.exe $form ended with status $status"
        tr -d '\r' <help.out | grep -q '^usage: dusklin \[--seed N\] \[--record FILE | --no-record\] \[--fullscreen\] \[KEYLOG | --continue \[FILE\]\]$' ||
            fail "dusklin.exe $form printed: $(head -3 help.out)"
        # All but the folder, which is the system's own, is the Linux program's text.
        if [ -x "$DUSKLIN" ]; then
            diff <(tr -d '\r' <help.out | grep -v -i 'recordings$') <("$DUSKLIN" --help | grep -v 'recordings$') >help.diff ||
                fail "dusklin.exe $form differs from dusklin --help: $(cat help.diff)"
        fi
    done
    [ ! -e "$WORK/dusklin0000.bmp" ] || fail "a game was played"
    # --events prints what the headless program's --events writes, with no window.
    LAST_PROGRAM="wine dusklin.exe --events" PROGRAM_ERR=$PWD/events.err
    timeout 60 wine "$DUSKLIN_EXE" --events "$GOLDEN_DIR/knockout.log" >events.out 2>events.err ||
        fail "dusklin.exe --events ended with status $?"
    tr -d '\r' <events.out | cmp -s - "$GOLDEN_DIR/knockout.events.json" ||
        fail "dusklin.exe --events printed: $(head -5 events.out)"
    [ ! -e "$WORK/dusklin0000.bmp" ] || fail "a game was played"
}

# A fresh Wine prefix, made once before the Wine tests: its first start takes a while.
case_prefix() {
    start_display
    wineboot -i >wineboot.log 2>&1 || fail "wineboot failed: $(tail -5 wineboot.log)"
    wineserver -w
}

case "$CASE" in
prefix) case_prefix ;;
window) case_window ;;
keys) case_keys ;;
frames) case_frames ;;
resize) case_resize ;;
endings) case_endings ;;
replays) case_replays ;;
messages) case_messages ;;
recordings) case_recordings ;;
hostile) case_hostile ;;
scale) case_scale ;;
fullscreen) case_fullscreen ;;
continue) case_continue ;;
help) case_help ;;
nogl) case_nogl ;;
*) fail "unknown case $CASE" ;;
esac
echo "ok ($FRONT $CASE)"
