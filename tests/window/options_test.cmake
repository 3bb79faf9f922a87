# The Linux program's command line: what it accepts without opening a window, and what it refuses.
# Run as: cmake -DDUSKLIN=path -P options_test.cmake
set(failures 0)

# expect(STATUS PATTERN ARGS...): the program with ARGS ends with STATUS and prints PATTERN.
function(expect status pattern)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "XDG_DATA_HOME=/data home" ${DUSKLIN} ${ARGN} RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 20)
  if(NOT got STREQUAL status OR NOT "${out}${err}" MATCHES "${pattern}")
    message(SEND_ERROR "dusklin ${ARGN}: status ${got}, expected ${status}; output:\n${out}${err}")
  endif()
endfunction()

set(usage "usage: dusklin \\[--seed N\\] \\[--record FILE \\| --no-record\\] \\[--fullscreen\\] \\[KEYLOG \\| --continue \\[FILE\\]\\]")
expect(0 "^${usage}\n" --help)
# The keys in short: both families, acting, lock picking, new game and restart.
expect(0 "7 8 9 U O J K L.*keypad 5 +or I.*Ctrl with a direction.*digits 1-9.*Ctrl\\+N new game.*Ctrl\\+R" --help)
expect(0 "^dusklin [0-9]+\\.[0-9]+\\.[0-9]+\n$" --version)
# refused(PATTERN ARGS...): status 2, and standard error names the fault on its first line,
# then gives the accepted form.
function(refused pattern)
  expect(2 "^dusklin: ${pattern}[^\n]*\n${usage}; dusklin --help tells more\n$" ${ARGN})
endfunction()

refused("unknown option '--bogus'" --bogus)
refused("unknown option '-'" -)
refused("--seed needs a number from 0 to 4294967295" --seed)
foreach(seed x -1 12x 4294967296 0x10)
  refused("malformed seed '${seed}' \\(expected --seed N with N from 0 to 4294967295\\)" --seed "${seed}")
endforeach()
refused("--record needs a file name" --record)
refused("more than one key log given: 'one.log' and 'two.log'" one.log two.log)
refused("--seed cannot go with a key log, which starts from the seed it holds" --seed 5 one.log)
refused("--record cannot go with a key log: a run that is played back is not recorded again" --record out.log one.log)
refused("--record FILE and --no-record ask for opposite things" --record out.log --no-record)
refused("--seed cannot go with --continue, which starts from the seed of the log it continues" --continue --seed 5)
refused("--record cannot go with --continue, which records on into the log it continues" --record out.log --continue one.log)
refused("more than one key log given: 'one.log' and 'two.log'" --continue one.log two.log)

# A recording named before a bad option is not made, nor is the folder of kept recordings.
set(scratch ${CMAKE_CURRENT_BINARY_DIR}/options-scratch)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})
foreach(bad --bogus "--seed;x" "one.log;two.log" --no-record)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "XDG_DATA_HOME=${scratch}/data" ${DUSKLIN} --record
                          ${scratch}/run.log ${bad}
                  RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
  file(GLOB left ${scratch}/*)
  if(NOT got STREQUAL 2 OR left)
    message(SEND_ERROR "dusklin --record run.log ${bad}: status ${got}, left ${left}:\n${err}")
  endif()
endforeach()
file(REMOVE_RECURSE ${scratch})

# --help names the folder the runs are kept in, from the environment, and how they are named;
# and the window's own keys.
expect(0 "--no-record .*the newest 50, in\n +/data home/dusklin/recordings\n +named by date, time and seed" --help)
expect(0 "Ctrl\\+keypad \\* and / zoom in and out.*F11 or Alt\\+Enter fullscreen" --help)
