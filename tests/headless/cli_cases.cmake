# One command-line case of dusklin-headless, chosen by CASE; PROGRAM is the program and SCRATCH
# an empty folder of the case's own.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

# Runs the program with the remaining arguments in SCRATCH; sets rc, out and err.
function(run)
  execute_process(COMMAND ${PROGRAM} ${ARGN} WORKING_DIRECTORY ${SCRATCH}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
  set(rc ${result} PARENT_SCOPE)
  set(out "${output}" PARENT_SCOPE)
  set(err "${error}" PARENT_SCOPE)
endfunction()

# The same with standard input read from the file INPUT in SCRATCH.
function(run_with_input input)
  execute_process(COMMAND ${PROGRAM} ${ARGN} WORKING_DIRECTORY ${SCRATCH} INPUT_FILE ${SCRATCH}/${input}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
  set(rc ${result} PARENT_SCOPE)
  set(out "${output}" PARENT_SCOPE)
  set(err "${error}" PARENT_SCOPE)
endfunction()

# The same, stopped after ten seconds: a run that waits on a file fails instead of hanging.
function(run_bounded)
  execute_process(COMMAND ${PROGRAM} ${ARGN} WORKING_DIRECTORY ${SCRATCH} TIMEOUT 10
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
  set(rc ${result} PARENT_SCOPE)
  set(out "${output}" PARENT_SCOPE)
  set(err "${error}" PARENT_SCOPE)
endfunction()

function(expect_same_file a b)
  file(READ ${SCRATCH}/${a} first)
  file(READ ${SCRATCH}/${b} second)
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "${a} and ${b} differ:\n--- ${a}\n${first}\n--- ${b}\n${second}")
  endif()
endfunction()

function(expect_rc expected)
  if(NOT rc STREQUAL "${expected}")
    message(FATAL_ERROR "exit status ${rc}, expected ${expected}\nstdout: ${out}\nstderr: ${err}")
  endif()
endfunction()

function(expect_match variable pattern)
  if(NOT "${${variable}}" MATCHES "${pattern}")
    message(FATAL_ERROR "${variable} does not match '${pattern}':\n${${variable}}")
  endif()
endfunction()

# Bad input: status 2, one line on standard error naming the problem, no output file left.
function(expect_refused pattern)
  expect_rc(2)
  expect_match(err "^dusklin-headless: ${pattern}[^\n]*\n$")
  file(GLOB left RELATIVE ${SCRATCH} ${SCRATCH}/*)
  list(REMOVE_ITEM left ${ARGN})
  if(left)
    message(FATAL_ERROR "a refused run left files behind: ${left}")
  endif()
endfunction()

function(json_get variable json)
  string(JSON value GET "${json}" ${ARGN})
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()

function(expect_png path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${path} was not written")
  endif()
  file(READ ${path} signature LIMIT 24 HEX)
  # The signature, then the header chunk with width and height.
  if(NOT signature MATCHES "^89504e470d0a1a0a0000000d49484452${ARGV1}")
    message(FATAL_ERROR "${path} is not the expected PNG: ${signature}")
  endif()
endfunction()

# Fields of a state given as name value pairs.
function(expect_state state)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs field expected)
    string(JSON value GET "${state}" ${field})
    if(NOT value STREQUAL expected)
      message(FATAL_ERROR "${field} is ${value}, expected ${expected}")
    endif()
  endwhile()
endfunction()

# The state shows exactly one popup, full-screen, with this text and box size.
function(expect_full_screen state text size)
  string(JSON count LENGTH "${state}" popups)
  string(JSON kind GET "${state}" popups 0 kind)
  string(JSON shown GET "${state}" popups 0 text)
  string(JSON box GET "${state}" popups 0 size)
  if(NOT count EQUAL 1 OR NOT kind STREQUAL "FullScreen")
    message(FATAL_ERROR "expected one FullScreen popup, got ${count}, the first ${kind}")
  endif()
  if(NOT shown STREQUAL text)
    message(FATAL_ERROR "the screen reads\n${shown}\nexpected\n${text}")
  endif()
  if(NOT box STREQUAL size)
    message(FATAL_ERROR "the box is ${box}, expected ${size}")
  endif()
endfunction()

if(CASE STREQUAL "help")
  run(--help)
  expect_rc(0)
  expect_match(out "usage: dusklin-headless \\[options\\] \\[KEYLOG\\]")
  expect_match(out "--write-log F")
  expect_match(out "--keys-file F")
  expect_match(out "7 8 9 U O J K L.*wait NUMPAD5 CLEAR or I.*Ctrl\\+N new game, Ctrl\\+R restart")

elseif(CASE STREQUAL "version")
  run(--version)
  expect_rc(0)
  expect_match(out "^dusklin-headless [0-9]+\\.[0-9]+\\.[0-9]+\n$")

elseif(CASE STREQUAL "bad_key")
  foreach(keys "UP BOGUS" "Ctrl+" "#256" "#x1" "F25" "AB" "Ctrl+Ctrl+A")
    run(--keys "${keys}" --state s.json --screenshot s.png)
    expect_refused("unknown key name")
  endforeach()
  run(--keys "UP BOGUS")
  expect_match(err "'BOGUS'")

elseif(CASE STREQUAL "key_names")
  # Names in any case, Ctrl+ in any case, raw codes: Ctrl+D lights all, #32 is Space, F2 twice.
  run(--seed 9 --keys "numpad5 ctrl+d #32 f2 F2 Ctrl+#86" --state s.json)
  expect_rc(0)
  file(READ ${SCRATCH}/s.json state)
  json_get(lit "${state}" allLit)
  json_get(messages "${state}" showMessages)
  json_get(visibleOnly "${state}" visibleOnly)
  json_get(breath "${state}" breath)
  if(NOT lit STREQUAL "ON" OR NOT messages STREQUAL "OFF" OR NOT visibleOnly STREQUAL "ON" OR NOT breath EQUAL 7)
    message(FATAL_ERROR "keys misread: allLit ${lit}, showMessages ${messages}, visibleOnly ${visibleOnly}, breath ${breath}")
  endif()

elseif(CASE STREQUAL "keys_file_and_stdin")
  # The same presses as words on the command line, in a file and on standard input: newlines,
  # tabs, comments, and raw codes that start with # but are no comments.
  set(keys "numpad5 ctrl+d #32 f2 F2 Ctrl+#86")
  file(WRITE ${SCRATCH}/run.keys "# wait, then light everything\n\n  numpad5\tctrl+d # Ctrl+D\n#32 f2\r\nF2 Ctrl+#86 #end\n#")
  run(--seed 9 --keys "${keys}" --state words.json)
  expect_rc(0)
  run(--seed 9 --keys-file run.keys --state file.json)
  expect_rc(0)
  expect_same_file(words.json file.json)
  run_with_input(run.keys --seed 9 --keys - --state stdin.json)
  expect_rc(0)
  expect_same_file(words.json stdin.json)
  # Several key sources are pressed in the order given.
  file(WRITE ${SCRATCH}/tail.keys "SPACE Ctrl+#86")
  run(--seed 9 --keys "numpad5 ctrl+d" --keys-file tail.keys --keys "Ctrl+#86 Ctrl+#86" --state mixed.json)
  expect_rc(0)
  file(READ ${SCRATCH}/mixed.json mixed)
  json_get(lit "${mixed}" allLit)
  json_get(messages "${mixed}" showMessages)
  json_get(visibleOnly "${mixed}" visibleOnly)
  if(NOT lit STREQUAL "ON" OR NOT messages STREQUAL "OFF" OR NOT visibleOnly STREQUAL "ON")
    message(FATAL_ERROR "keys from a file between --keys were not pressed in order: allLit ${lit}, showMessages ${messages}, visibleOnly ${visibleOnly}")
  endif()

elseif(CASE STREQUAL "bad_keys_file")
  run(--keys-file missing.keys --state s.json)
  expect_refused("cannot read the keys file 'missing.keys'")
  file(MAKE_DIRECTORY ${SCRATCH}/folder)
  run(--keys-file folder --state s.json)
  expect_refused("cannot read the keys file 'folder'" folder)
  file(WRITE ${SCRATCH}/bad.keys "UP # fine\nDOWN\n\tLEFT UP#x\n")
  run(--keys-file bad.keys --state s.json)
  expect_refused("unknown key name 'UP#x' on line 3 of 'bad.keys'" bad.keys folder)
  run_with_input(bad.keys --keys - --state s.json)
  expect_refused("unknown key name 'UP#x' on line 3 of standard input" bad.keys folder)

elseif(CASE STREQUAL "long_keys")
  # Far more presses than a command line holds: every one is pressed and recorded, in order.
  string(REPEAT "F5 " 40000 many)
  file(WRITE ${SCRATCH}/long.keys "${many}\nSPACE\n")
  run(--seed 3 --keys-file long.keys --write-log long.log --state s.json)
  expect_rc(0)
  file(SIZE ${SCRATCH}/long.log size)
  file(READ ${SCRATCH}/long.log last OFFSET 40008 HEX)
  file(READ ${SCRATCH}/s.json state)
  json_get(messages "${state}" showMessages)
  if(NOT size EQUAL 40009 OR NOT last STREQUAL "20" OR NOT messages STREQUAL "OFF")
    message(FATAL_ERROR "40001 presses gave a log of ${size} bytes ending in ${last}, showMessages ${messages}")
  endif()

elseif(CASE STREQUAL "bad_size")
  foreach(size 10y5 0x5 5x0 100x x100 -5x5 99999x10 8193x10 10x10x10)
    run(--size "${size}" --state s.json)
    expect_refused("malformed size '${size}'")
  endforeach()

elseif(CASE STREQUAL "bad_seed")
  foreach(seed -1 4294967296 12a 0x10)
    run(--seed "${seed}" --state s.json)
    expect_refused("malformed seed")
  endforeach()

elseif(CASE STREQUAL "bad_option")
  run(--bogus)
  expect_refused("unknown option '--bogus'")
  run(--state)
  expect_refused("option --state needs a value")
  file(WRITE ${SCRATCH}/a.log "")
  run(a.log b.log)
  expect_refused("more than one key log" a.log)

elseif(CASE STREQUAL "unreadable_log")
  run(missing.log --state s.json)
  expect_refused("cannot read the key log 'missing.log'")

elseif(CASE STREQUAL "folder_as_log")
  file(MAKE_DIRECTORY ${SCRATCH}/logs)
  run(logs --state s.json)
  expect_refused("cannot read the key log 'logs'" logs)

elseif(CASE STREQUAL "hostile_logs")
  # Neither waited on nor read without end: a FIFO with no writer, a device that never ends, and
  # a log one byte above the bound (sparse, so made at once).
  execute_process(COMMAND mkfifo ${SCRATCH}/pipe.log RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "mkfifo failed")
  endif()
  run_bounded(pipe.log --state s.json)
  expect_refused("cannot read the key log 'pipe.log' \\(it is a FIFO, not a file\\)" pipe.log)
  run_bounded(/dev/zero --state s.json)
  expect_refused("cannot read the key log '/dev/zero' \\(it is a device, not a file\\)" pipe.log)
  file(REMOVE ${SCRATCH}/pipe.log)
  execute_process(COMMAND truncate -s 1000009 ${SCRATCH}/huge.log)
  run_bounded(huge.log --state s.json)
  expect_refused("the key log 'huge.log' has 1000009 bytes, more than the 1000008 " huge.log)

elseif(CASE STREQUAL "bad_option_later")
  # Every output named before a bad option: the whole line is read before any file is made.
  set(outputs --state s.json --screenshot a.png --trace t.jsonl --write-log k.log --frames out)
  # Each case: the bad arguments, separated by commas, then "|" and the message.
  set(bad "--bogus|unknown option '--bogus'" "--seed,x|malformed seed 'x'" "--size,0x0|malformed size '0x0'"
          "--keys,NOPE|unknown key name 'NOPE'" "--keys-file,none.txt|cannot read the keys file 'none.txt'"
          "--trace|option --trace needs a value" "extra.log,more.log|more than one key log")
  foreach(case ${bad})
    string(REPLACE "|" ";" parts "${case}")
    list(POP_BACK parts message)
    string(REPLACE "," ";" parts "${parts}")
    run(--seed 1 --keys SPACE ${outputs} ${parts})
    expect_refused("${message}")
  endforeach()

elseif(CASE STREQUAL "capture_blocked")
  # A capture file whose name is taken by a folder skips that frame only; the run goes on.
  file(MAKE_DIRECTORY ${SCRATCH}/dusklin0000.bmp)
  run(--seed 1 --size 64x48 --keys "F3 SPACE SPACE F3" --state s.json)
  expect_rc(0)
  file(GLOB files RELATIVE ${SCRATCH} ${SCRATCH}/*)
  if(NOT files STREQUAL "dusklin0000.bmp;dusklin0001.bmp;s.json" OR NOT IS_DIRECTORY ${SCRATCH}/dusklin0000.bmp)
    message(FATAL_ERROR "after a blocked capture: ${files}")
  endif()
  file(READ ${SCRATCH}/dusklin0001.bmp header LIMIT 2)
  if(NOT header STREQUAL "BM")
    message(FATAL_ERROR "dusklin0001.bmp starts '${header}'")
  endif()

elseif(CASE STREQUAL "outputs_written_through")
  # A link is written through and stays a link; a link to a name not there makes that file.
  file(WRITE ${SCRATCH}/target.json "old")
  file(CREATE_LINK target.json ${SCRATCH}/link.json SYMBOLIC)
  file(CREATE_LINK made.jsonl ${SCRATCH}/dangling.jsonl SYMBOLIC)
  run(--seed 1 --keys SPACE --state link.json --trace dangling.jsonl)
  expect_rc(0)
  if(NOT IS_SYMLINK ${SCRATCH}/link.json OR NOT IS_SYMLINK ${SCRATCH}/dangling.jsonl)
    message(FATAL_ERROR "an output replaced the link it was given")
  endif()
  file(READ ${SCRATCH}/target.json state)
  json_get(seed "${state}" seed)
  file(STRINGS ${SCRATCH}/made.jsonl trace)
  if(NOT seed EQUAL 1 OR NOT trace MATCHES "\"key\":\"SPACE\"")
    message(FATAL_ERROR "not written through the links: seed ${seed}, trace ${trace}")
  endif()
  # A FIFO is written into, for the reader on its other end, and stays a FIFO.
  execute_process(COMMAND bash -c "mkfifo pipe && { cat pipe > got.json & \"$0\" --seed 1 --state pipe; s=$?; wait; test -p pipe && exit $s; }"
                  ${PROGRAM} WORKING_DIRECTORY ${SCRATCH} TIMEOUT 60 RESULT_VARIABLE rc ERROR_VARIABLE err)
  expect_rc(0)
  file(READ ${SCRATCH}/got.json state)
  json_get(seed "${state}" seed)
  # Standard output through its name in /proc, as `tee /dev/stdout` writes it.
  run(--seed 2 --state /proc/self/fd/1)
  expect_rc(0)
  json_get(seed2 "${out}" seed)
  if(NOT seed EQUAL 1 OR NOT seed2 EQUAL 2)
    message(FATAL_ERROR "the FIFO's reader got seed ${seed}, standard output seed ${seed2}")
  endif()
  # A device that fails as a full disk does: the link to it stays, and the run fails.
  file(CREATE_LINK /dev/full ${SCRATCH}/full.png SYMBOLIC)
  run(--seed 1 --size 64x48 --screenshot full.png)
  expect_refused("cannot write 'full.png'" target.json link.json made.jsonl dangling.jsonl got.json pipe full.png)
  if(NOT IS_SYMLINK ${SCRATCH}/full.png)
    message(FATAL_ERROR "the link to /dev/full was replaced")
  endif()

elseif(CASE STREQUAL "same_file_twice")
  # Each case: two outputs that name one file, separated by commas. Nothing may be written.
  file(CREATE_LINK both.out ${SCRATCH}/alias.out SYMBOLIC)
  set(pairs "--state,same.out,--trace,same.out" "--screenshot,a.png,--state,./a.png"
            "--write-log,both.out,--trace,alias.out" "--state,x/../same.out,--screenshot,same.out")
  file(MAKE_DIRECTORY ${SCRATCH}/x)
  foreach(pair ${pairs})
    string(REPLACE "," ";" args "${pair}")
    run(--seed 1 --keys SPACE ${args})
    expect_refused("--[a-z-]+ and --[a-z-]+ name the same file '" alias.out x)
  endforeach()

elseif(CASE STREQUAL "stopped_by_signal")
  # A run stopped part-way leaves none of its outputs, not even a temporary file, but keeps the
  # key log of the keys pressed so far, which replays.
  string(REPEAT "NUMPAD5 " 300000 many)
  file(WRITE ${SCRATCH}/many.keys "${many}\n")
  foreach(signal INT:2 TERM:15 HUP:1)
    string(REPLACE ":" ";" signal "${signal}")
    list(POP_BACK signal number)
    # Job control, or the shell would start the run with SIGINT ignored.
    execute_process(COMMAND bash -c [=[
      set -m
      "$0" --seed 1 --size 64x48 --keys-file many.keys --state s.json --screenshot p.png \
          --trace t.jsonl --write-log k.log --frames out & pid=$!
      for _ in $(seq 1200); do
        [ "$(stat -c %s k.log.tmp$pid 2>/dev/null || echo 0)" -gt 40 ] && break
        sleep 0.05
      done
      kill -$1 $pid
      wait $pid]=] ${PROGRAM} ${signal}
      WORKING_DIRECTORY ${SCRATCH} TIMEOUT 120 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    math(EXPR byTheSignal "128 + ${number}")
    if(NOT rc EQUAL byTheSignal)
      message(FATAL_ERROR "SIG${signal}: exit status ${rc}, not ${byTheSignal} as by the signal\n${err}")
    endif()
    expect_match(err "^dusklin-headless: stopped by signal [0-9]+ \\([^)]+\\); the key log 'k\\.log' holds the keys pressed before it\n")
    file(GLOB left RELATIVE ${SCRATCH} ${SCRATCH}/*)
    if(NOT left STREQUAL "k.log;many.keys")
      message(FATAL_ERROR "SIG${signal} left: ${left}")
    endif()
    file(READ ${SCRATCH}/k.log keys OFFSET 8)
    if(NOT keys MATCHES "^e+$")
      message(FATAL_ERROR "the key log kept after SIG${signal} is no run of NUMPAD5: ${keys}")
    endif()
    run(k.log --state replayed.json)
    expect_rc(0)
    file(REMOVE ${SCRATCH}/k.log ${SCRATCH}/replayed.json)
  endforeach()

elseif(CASE STREQUAL "endless_keys")
  # Keys that never end are refused by their type or cut at the bound, never read without end.
  execute_process(COMMAND mkfifo ${SCRATCH}/pipe.keys)
  run_bounded(--keys-file pipe.keys --state s.json)
  expect_refused("cannot read the keys file 'pipe.keys' \\(it is a FIFO, not a file\\)" pipe.keys)
  run_bounded(--keys-file /dev/zero --state s.json)
  expect_refused("cannot read the keys file '/dev/zero' \\(it is a device, not a file\\)" pipe.keys)
  execute_process(COMMAND ${PROGRAM} --keys - --state s.json WORKING_DIRECTORY ${SCRATCH} INPUT_FILE /dev/zero
    TIMEOUT 60 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  expect_refused("the keys from standard input are more than the 16000000 bytes" pipe.keys)
  execute_process(COMMAND truncate -s 16000001 ${SCRATCH}/huge.keys)
  run_bounded(--keys-file huge.keys --state s.json)
  expect_refused("the keys from 'huge.keys' are more than the 16000000 bytes" pipe.keys huge.keys)
  file(WRITE ${SCRATCH}/bound.keys "SPACE")
  execute_process(COMMAND truncate -s 16000000 ${SCRATCH}/bound.keys)
  run_bounded(--keys-file bound.keys --state s.json)
  # A word is shown cut short: a message stays one line however long the word.
  expect_refused("unknown key name 'SPACE(\\\\x00)+\\.\\.\\.' on line 1 of 'bound.keys'" pipe.keys huge.keys bound.keys)
  string(LENGTH "${err}" length)
  if(length GREATER 300)
    message(FATAL_ERROR "a message of ${length} bytes")
  endif()

elseif(CASE STREQUAL "no_file_name")
  # An output or keys file named by an empty word is an error, not an option left out.
  foreach(option --state --screenshot --trace --write-log --frames --keys-file)
    execute_process(COMMAND ${PROGRAM} --seed 1 ${option} "" WORKING_DIRECTORY ${SCRATCH}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    expect_refused("option ${option} needs a file name")
  endforeach()

elseif(CASE STREQUAL "control_bytes_not_echoed")
  # A key name from a file is shown with its control bytes written out, never sent to the terminal.
  string(ASCII 27 esc)
  string(ASCII 7 bell)
  file(WRITE ${SCRATCH}/escape.keys "UP ${esc}[2J${esc}]0;owned${bell}\n")
  run(--keys-file escape.keys)
  expect_refused("unknown key name '\\\\x1b\\[2J\\\\x1b\\]0;owned\\\\x07' on line 1 of 'escape.keys'" escape.keys)

elseif(CASE STREQUAL "trace_write_fails")
  # Files may grow to 1 kB only: the trace fails part-way, and its message names the trace.
  string(REPEAT "NUMPAD5 " 100 many)
  file(WRITE ${SCRATCH}/many.keys "${many}\n")
  execute_process(COMMAND bash -c "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\""
            ${PROGRAM} --seed 3 --keys-file many.keys --trace t.jsonl
    WORKING_DIRECTORY ${SCRATCH} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  expect_refused("cannot write the trace 't\\.jsonl'" many.keys)

elseif(CASE STREQUAL "replay_not_recorded_again")
  run(--seed 5 --keys "Ctrl+D SPACE" --write-log a.log)
  expect_rc(0)
  run(a.log --keys "Ctrl+V" --write-log b.log --state s.json)
  expect_refused("a key log that is played back cannot be recorded again" a.log)

elseif(CASE STREQUAL "unwritable_frame")
  # A frame whose name is taken by a folder is an error, not a gap in the frames.
  file(MAKE_DIRECTORY ${SCRATCH}/out/frame0001.png)
  run(--seed 1 --size 64x48 --keys "SPACE SPACE" --frames out)
  expect_refused("cannot write the frame 'out/frame0001.png'" out)
  file(GLOB left RELATIVE ${SCRATCH}/out ${SCRATCH}/out/*)
  if(NOT left STREQUAL "frame0001.png")
    message(FATAL_ERROR "a failed run left its frames: ${left}")
  endif()
  # A disk that fills up at the third frame, and a folder the run made: neither stays.
  file(REMOVE_RECURSE ${SCRATCH}/out)
  file(MAKE_DIRECTORY ${SCRATCH}/full)
  file(CREATE_LINK /dev/full ${SCRATCH}/full/frame0002.png SYMBOLIC)
  run(--seed 1 --size 64x48 --keys "SPACE SPACE SPACE" --frames full)
  expect_refused("cannot write the frame 'full/frame0002.png'" full)
  file(GLOB left RELATIVE ${SCRATCH}/full ${SCRATCH}/full/*)
  if(NOT left STREQUAL "frame0002.png" OR NOT IS_SYMLINK ${SCRATCH}/full/frame0002.png)
    message(FATAL_ERROR "after a full disk the frames folder holds: ${left}")
  endif()
  run(--seed 1 --size 64x48 --keys "SPACE" --frames made/frames --trace /dev/full)
  expect_refused("cannot write the trace '/dev/full'" full)

elseif(CASE STREQUAL "no_output_moved_when_one_fails")
  # The key log's name is taken by a folder, found only when the outputs are moved into place.
  file(MAKE_DIRECTORY ${SCRATCH}/taken)
  run(--seed 1 --keys SPACE --screenshot a.png --write-log taken --state s.json)
  expect_refused("cannot write 'taken'" taken)

elseif(CASE STREQUAL "short_log")
  file(WRITE ${SCRATCH}/short.log "abc")
  run(short.log --state s.json)
  expect_refused("the key log 'short.log' is shorter than its 8-byte header" short.log)

elseif(CASE STREQUAL "unwritable_state")
  run(--state missing-folder/s.json --keys "SPACE")
  expect_refused("cannot write 'missing-folder/s.json'")
  run(--write-log missing-folder/k.log --state s.json)
  expect_refused("cannot write 'missing-folder/k.log'")

elseif(CASE STREQUAL "log_write_fails")
  # Files may grow to 1 kB only, so the log's keys stop being written part-way: the run fails
  # instead of leaving a log that would replay a shorter run.
  string(REPEAT "F5 " 3000 many)
  file(WRITE ${SCRATCH}/many.keys "${many}\n")
  execute_process(COMMAND bash -c "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\""
            ${PROGRAM} --seed 3 --keys-file many.keys --write-log k.log
    WORKING_DIRECTORY ${SCRATCH} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  expect_refused("cannot write the key log 'k\\.log': File too large" many.keys)

elseif(CASE STREQUAL "unwritable_screenshot")
  # The name is taken by a folder: the picture is made, but cannot be moved into place.
  file(MAKE_DIRECTORY ${SCRATCH}/taken)
  run(--screenshot taken --state s.json)
  expect_refused("cannot (write|move)" taken)

elseif(CASE STREQUAL "unwritable_frames")
  file(WRITE ${SCRATCH}/plain-file "")
  run(--frames plain-file --state s.json)
  expect_refused("cannot write frames into 'plain-file'" plain-file)

elseif(CASE STREQUAL "state_stdout")
  run(--seed 42 --keys "SPACE" --state -)
  expect_rc(0)
  json_get(seed "${out}" seed)
  json_get(messages "${out}" showMessages)
  json_get(width "${out}" map width)
  string(JSON rows LENGTH "${out}" map terrain)
  json_get(height "${out}" map height)
  if(NOT seed EQUAL 42 OR NOT messages STREQUAL "OFF" OR NOT rows EQUAL height OR width LESS 1)
    message(FATAL_ERROR "unexpected state: seed ${seed}, showMessages ${messages}, ${rows} rows of ${height}")
  endif()
  # The bottom row as drawn: cleared cells are glyph 0, then "Life" and five hearts (glyph 3).
  string(FIND "${out}" "\"statusLine\": \"\\u0000Life\\u0000\\u0003\\u0003\\u0003\\u0003\\u0003\\u0000" at)
  if(at LESS 0)
    message(FATAL_ERROR "the status line does not start with the life gauge:\n${out}")
  endif()
  file(GLOB left RELATIVE ${SCRATCH} ${SCRATCH}/*)
  if(left)
    message(FATAL_ERROR "--state - wrote files: ${left}")
  endif()

elseif(CASE STREQUAL "screenshot")
  run(--seed 1 --size 320x200 --screenshot shot.png)
  expect_rc(0)
  expect_png(${SCRATCH}/shot.png "00000140000000c8")
  file(GLOB left RELATIVE ${SCRATCH} ${SCRATCH}/*)
  if(NOT left STREQUAL "shot.png")
    message(FATAL_ERROR "expected only shot.png, found: ${left}")
  endif()

elseif(CASE STREQUAL "frames")
  # The first paint, then one per press that asks for a redraw: Space does, F5 does not.
  run(--seed 1 --size 64x48 --keys "SPACE F5 SPACE" --frames out)
  expect_rc(0)
  file(GLOB frames RELATIVE ${SCRATCH}/out ${SCRATCH}/out/*)
  if(NOT frames STREQUAL "frame0000.png;frame0001.png;frame0002.png")
    message(FATAL_ERROR "frames written: ${frames}")
  endif()
  expect_png(${SCRATCH}/out/frame0002.png "0000004000000030")

elseif(CASE STREQUAL "frames_range")
  # Keys count from 0 as the events count them; F5 paints nothing, so key 1 has no frame. The
  # frames keep the numbers of the whole run, and are the same pictures.
  run(--seed 1 --size 64x48 --keys "SPACE F5 SPACE SPACE" --frames all)
  expect_rc(0)
  foreach(range "0;0;frame0000.png\;frame0001.png" "1;2;frame0002.png" "2;9;frame0002.png\;frame0003.png"
                "3;3;frame0003.png")
    list(GET range 0 from)
    list(GET range 1 to)
    list(GET range 2 expected)
    run(--seed 1 --size 64x48 --keys "SPACE F5 SPACE SPACE" --frames part${from} --from ${from} --to ${to})
    expect_rc(0)
    file(GLOB frames RELATIVE ${SCRATCH}/part${from} ${SCRATCH}/part${from}/*)
    if(NOT frames STREQUAL expected)
      message(FATAL_ERROR "--from ${from} --to ${to} wrote ${frames}, expected ${expected}")
    endif()
    foreach(frame ${frames})
      expect_same_file(all/${frame} part${from}/${frame})
    endforeach()
  endforeach()
  # A key log's records are keys 0 on. The knock-out's last key, a step after the game is over,
  # paints nothing; the press that finds the log used up paints once more, as its last key.
  run(${GOLDEN}/knockout.log --size 64x48 --frames log --from 33)
  expect_rc(0)
  file(GLOB frames RELATIVE ${SCRATCH}/log ${SCRATCH}/log/*)
  if(NOT frames STREQUAL "frame0034.png;frame0035.png;frame0036.png")
    message(FATAL_ERROR "--from 33 of the knock-out wrote ${frames}")
  endif()
  run(${GOLDEN}/knockout.log --size 64x48 --frames logall)
  expect_rc(0)
  expect_same_file(logall/frame0034.png log/frame0034.png)
  # The Esc that ends a log's playback is its last key, 13 of the toggles, as in its events.
  run(${GOLDEN}/toggles.log --size 64x48 --frames esc --from 13 --events events.json)
  expect_rc(0)
  file(GLOB frames RELATIVE ${SCRATCH}/esc ${SCRATCH}/esc/*)
  file(READ ${SCRATCH}/events.json events)
  json_get(keys "${events}" keys)
  list(LENGTH frames count)
  if(NOT count EQUAL 1 OR NOT keys EQUAL 14)
    message(FATAL_ERROR "the toggles' last key: frames ${frames}, events of ${keys} keys")
  endif()

elseif(CASE STREQUAL "bad_frames_range")
  foreach(bad "--from;x;malformed key number 'x' for --from \\(expected 0 to 99999999\\)"
              "--to;-1;malformed key number '-1' for --to"
              "--from;100000000;malformed key number '100000000' for --from")
    list(GET bad 0 option)
    list(GET bad 1 value)
    list(GET bad 2 pattern)
    run(--seed 1 --keys "SPACE" --frames out ${option} ${value})
    expect_refused("${pattern}")
  endforeach()
  run(--seed 1 --keys "SPACE" --from 1)
  expect_refused("--from and --to choose frames, and need --frames")
  run(--seed 1 --keys "SPACE" --frames out --from 3 --to 2)
  expect_refused("--from 3 comes after --to 2")
  # Found once the run has shown how many keys it has; its frames are taken away again.
  run(--seed 1 --keys "SPACE SPACE" --frames out --from 2)
  expect_refused("the run has no key 2 for --from: its keys are 0 to 1")

elseif(CASE STREQUAL "events_and_summary")
  # A log and the keys pressed after it are one run; standard output takes the events.
  run(${GOLDEN}/knockout.log --keys "Ctrl+R NUMPAD2" --events -)
  expect_rc(0)
  json_get(keys "${out}" keys)
  json_get(games "${out}" games)
  json_get(second "${out}" games 1 firstKey)
  json_get(outcome "${out}" outcome)
  json_get(kind "${out}" events 11 kind)
  if(NOT keys EQUAL 38 OR NOT second EQUAL 36 OR NOT outcome STREQUAL "playing" OR NOT kind STREQUAL "restart")
    message(FATAL_ERROR "events of the log and its live keys:\n${out}")
  endif()
  # Three games (the first left at once for a new one): a picture each, and the last as named.
  run(${GOLDEN}/second-game.log --summary s.png)
  expect_rc(0)
  file(GLOB pictures RELATIVE ${SCRATCH} ${SCRATCH}/*.png)
  if(NOT pictures STREQUAL "s-1.png;s-2.png;s-3.png;s.png")
    message(FATAL_ERROR "summary pictures: ${pictures}")
  endif()
  expect_same_file(s.png s-3.png)
  # 98 x 43 squares of 16 pixels, a row for the status line and two for the legend.
  expect_png(${SCRATCH}/s.png "00000620000002e0")
  # A picture that cannot be written leaves no events either.
  file(REMOVE ${SCRATCH}/s.png ${SCRATCH}/s-1.png ${SCRATCH}/s-2.png ${SCRATCH}/s-3.png)
  run(${GOLDEN}/knockout.log --events e.json --summary missing/s.png)
  expect_refused("cannot write 'missing/s.png'")

elseif(CASE STREQUAL "frame_capture")
  # F3 asks for no paint: the two Spaces while it is on give the two files; rows of 1023 pixels
  # are 3069 bytes padded to 3072.
  run(--seed 1 --size 1023x20 --keys "F3 SPACE SPACE F3 SPACE")
  expect_rc(0)
  file(GLOB files RELATIVE ${SCRATCH} ${SCRATCH}/*)
  if(NOT files STREQUAL "dusklin0000.bmp;dusklin0001.bmp")
    message(FATAL_ERROR "capture files: ${files}")
  endif()
  file(SIZE ${SCRATCH}/dusklin0001.bmp size)
  file(READ ${SCRATCH}/dusklin0001.bmp header LIMIT 2)
  if(NOT size EQUAL 61494 OR NOT header STREQUAL "BM")
    message(FATAL_ERROR "dusklin0001.bmp: ${size} bytes, starting '${header}'")
  endif()

elseif(CASE STREQUAL "quit_ends_the_keys")
  run(--seed 1 --keys "ESCAPE SPACE" --state s.json)
  expect_rc(0)
  file(READ ${SCRATCH}/s.json state)
  json_get(messages "${state}" showMessages)
  if(NOT messages STREQUAL "ON")
    message(FATAL_ERROR "a key was pressed after the game quit")
  endif()

elseif(CASE STREQUAL "recorded_run_replays")
  set(keys "Ctrl+N NUMPAD5 Ctrl+D I SPACE Ctrl+N Ctrl+V NUMPAD5 F1")
  run(--seed 77 --keys "${keys}" --write-log run.log --state live.json)
  expect_rc(0)
  file(READ ${SCRATCH}/run.log header LIMIT 8 HEX)
  if(NOT header STREQUAL "000000004d000000")
    message(FATAL_ERROR "key log header ${header}, expected version 0 and seed 77")
  endif()
  run(run.log --state replayed.json)
  expect_rc(0)
  file(READ ${SCRATCH}/live.json live)
  file(READ ${SCRATCH}/replayed.json replayed)
  if(NOT live STREQUAL replayed)
    message(FATAL_ERROR "the replay ended in another state:\n--- live\n${live}\n--- replayed\n${replayed}")
  endif()

elseif(CASE STREQUAL "live_keys_after_log")
  run(--seed 5 --keys "SPACE" --write-log one.log)
  expect_rc(0)
  run(one.log --keys "SPACE" --state s.json)
  expect_rc(0)
  file(READ ${SCRATCH}/s.json state)
  json_get(messages "${state}" showMessages)
  json_get(playback "${state}" playback)
  if(NOT messages STREQUAL "ON" OR NOT playback STREQUAL "OFF")
    message(FATAL_ERROR "after the replay the first --keys press was not live: ${messages} ${playback}")
  endif()

elseif(CASE STREQUAL "debug_output")
  # Debug lines reach standard error only when DUSKLIN_DEBUG is set.
  # A header of version 1 and seed 5, no records.
  # The player is warned of a log of another version whatever the debug setting, as in a window.
  file(COPY_FILE ${FIXTURES}/version1.log ${SCRATCH}/v1.log)
  set(warning "dusklin-headless: the key log 'v1.log' has version 1, not 0, and may be no key log at all; it is played back anyway\n")
  run(v1.log --keys "F5")
  expect_rc(0)
  if(NOT err STREQUAL warning)
    message(FATAL_ERROR "expected only the warning without DUSKLIN_DEBUG:\n${err}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DUSKLIN_DEBUG=1 ${PROGRAM} v1.log --keys "F5 Ctrl+F5"
    WORKING_DIRECTORY ${SCRATCH} RESULT_VARIABLE rc ERROR_VARIABLE err)
  expect_rc(0)
  if(NOT err STREQUAL "${warning}Log file version mismatch: expected 0, got 1\nKey 116 pressed\nKey Ctrl+116 pressed\n")
    message(FATAL_ERROR "unexpected debug lines:\n${err}")
  endif()

elseif(CASE STREQUAL "knockout_screen")
  # The knock-out golden: five knocks by one guard, then a wait and a step that change nothing.
  run(${GOLDEN}/knockout.log --state out.json)
  expect_rc(0)
  file(READ ${SCRATCH}/out.json state)
  expect_state("${state}" life 0 gameOver ON)
  expect_full_screen("${state}" "Unconsciousness prevails\n\n  Ctrl+R   Restart\n  Ctrl+N   New game\n  Esc      Exit" "[ 26, 7 ]")
  # Ctrl+R starts the same game again, with the screen gone.
  run(${GOLDEN}/knockout.log --keys "Ctrl+R" --state again.json)
  expect_rc(0)
  file(READ ${SCRATCH}/again.json state)
  expect_state("${state}" life 5 gameOver OFF)
  string(JSON popups LENGTH "${state}" popups)
  if(NOT popups EQUAL 0)
    message(FATAL_ERROR "popups left after Ctrl+R: ${popups}")
  endif()

elseif(CASE STREQUAL "ending")
  # Ctrl+W takes the gold at once; Ctrl toward the Captain then sails. Being seen only by the
  # Captain (he greets the player at press 3) leaves the ghost line in.
  set(story "The ship weighed anchor at dawn, taking me with it\nfrom the city.  I almost wished I was there to see\nthe looks on their faces, but it was high time to\nmove on.  Other cities and their treasures awaited\nmy attention.\n")
  set(ghost "\nGhost: No one got a good look at you!\n")
  set(press "\n Press Esc to exit or Ctrl+N to start a new game.")
  run(--seed 1 --keys "NUMPAD2 NUMPAD2 NUMPAD2 NUMPAD2 NUMPAD5 NUMPAD5 NUMPAD5 NUMPAD5 NUMPAD5 Ctrl+W Ctrl+NUMPAD1" --state unseen.json)
  expect_rc(0)
  file(READ ${SCRATCH}/unseen.json state)
  expect_state("${state}" spotted OFF gameOver ON allLit ON showAll ON loot 90)
  expect_full_screen("${state}" "${story}${ghost}${press}" "[ 52, 11 ]")
  # The chase golden leaves the player spotted, in the water by the ship.
  run(${GOLDEN}/guard-chase-lost.log --keys "Ctrl+W NUMPAD1 NUMPAD1 NUMPAD1 NUMPAD2 NUMPAD2 NUMPAD3 NUMPAD6 NUMPAD6 NUMPAD6 NUMPAD6 NUMPAD3 NUMPAD3 NUMPAD6 Ctrl+NUMPAD6 NUMPAD6 NUMPAD6 Ctrl+NUMPAD2" --state spotted.json)
  expect_rc(0)
  file(READ ${SCRATCH}/spotted.json state)
  expect_state("${state}" spotted ON gameOver ON allLit ON showAll ON loot 90)
  expect_full_screen("${state}" "${story}${press}" "[ 52, 9 ]")

else()
  message(FATAL_ERROR "unknown case ${CASE}")
endif()
