#!/bin/bash
# One test of a window front end, used as a player would: the program runs on a private X
# display, gets real key presses, writes its frames and recordings, and is closed.
#
#   window_test.sh CASE FRONT     CASE: window | keys | frames | resize (or prefix)    FRONT: sdl | wine
#
# Environment: DUSKLIN (the Linux program), DUSKLIN_EXE (the Windows program), HEADLESS (the
# headless program), CLOSE_WINDOW (the helper that closes a window), WORK (a scratch folder),
# WINEPREFIX (for wine).
set -u

CASE=$1
FRONT=$2
WINDOW_WAIT=20 # seconds for the window to appear; Wine's first start takes longer
[ "$FRONT" = wine ] && WINDOW_WAIT=90

fail() {
    echo "FAIL ($FRONT $CASE): $*" >&2
    exit 1
}

XVFB_PID=""
PROGRAM_PID=""
cleanup() {
    [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null
    [ "$FRONT" = wine ] && wineserver -k 2>/dev/null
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
# Mesa keeps some memory to the end, which is none of the game's leaks.
export ASAN_OPTIONS=detect_leaks=0

# A display of our own: Xvfb picks a free number and tells it through a file descriptor.
start_display() {
    rm -f display.txt
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display.txt 2>xvfb.log &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s display.txt ] && break
        sleep 0.1
    done
    [ -s display.txt ] || fail "Xvfb did not start: $(cat xvfb.log)"
    export DISPLAY=":$(head -1 display.txt)"
}

# start_program ARGS...: the front end with ARGS on its command line.
start_program() {
    if [ "$FRONT" = wine ]; then
        wine "$DUSKLIN_EXE" "$@" >program.out 2>program.err &
    else
        "$DUSKLIN" "$@" >program.out 2>program.err &
    fi
    PROGRAM_PID=$!
}

# Waits for the game's window, focuses it and sets WINDOW; the title must be the game's own.
find_window() {
    WINDOW=""
    for _ in $(seq $((WINDOW_WAIT * 4))); do
        WINDOW=$(xdotool search --onlyvisible --name '^Dusklin$' 2>/dev/null | head -1)
        [ -n "$WINDOW" ] && break
        kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended before showing its window: $(cat program.err)"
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
    [ "$status" = "$1" ] || fail "exit status $status, expected $1: $(cat program.err)"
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

# wait_file NAME: the program must write this capture file within 30 s.
wait_file() {
    for _ in $(seq 120); do
        [ -f "$1" ] && [ "$(stat -c %s "$1")" -ge 54 ] && return 0
        kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended before writing $1"
        sleep 0.25
    done
    fail "no $1 after 30 s"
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
    local got
    got=$(cd window && ls dusklin*.bmp)
    [ "$(echo $got)" = "$(echo $expected)" ] || fail "frames written: $(echo $got), expected: $(echo $expected)"
    for name in $expected; do
        if ! cmp -s "headless/$name" "window/$name"; then
            local pixels
            pixels=$(compare -metric AE "headless/$name" "window/$name" "diff-${name%.bmp}.png" 2>&1)
            fail "$name differs from the headless frame: $(cmp "headless/$name" "window/$name" | head -1), $pixels pixels differ (see $WORK/diff-${name%.bmp}.png)"
        fi
    done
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
    cmp -s ../headless/dusklin0000.bmp dusklin0001.bmp ||
        fail "the resized frame differs from the headless frame: $(cmp ../headless/dusklin0000.bmp dusklin0001.bmp | head -1)"
    xdotool key F12 Escape || fail "xdotool failed"
    wait_exit 0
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
*) fail "unknown case $CASE" ;;
esac
echo "ok ($FRONT $CASE)"
