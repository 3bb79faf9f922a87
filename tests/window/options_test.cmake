# The Linux program's command line: what it accepts without opening a window, and what it refuses.
# Run as: cmake -DDUSKLIN=path -P options_test.cmake
set(failures 0)

# expect(STATUS PATTERN ARGS...): the program with ARGS ends with STATUS and prints PATTERN.
function(expect status pattern)
  execute_process(COMMAND ${DUSKLIN} ${ARGN} RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 20)
  if(NOT got STREQUAL status OR NOT "${out}${err}" MATCHES "${pattern}")
    message(SEND_ERROR "dusklin ${ARGN}: status ${got}, expected ${status}; output:\n${out}${err}")
  endif()
endfunction()

expect(0 "^usage: dusklin \\[--seed N\\] \\[--record FILE\\] \\[KEYLOG\\]" --help)
expect(0 "^dusklin [0-9]+\\.[0-9]+\\.[0-9]+\n$" --version)
expect(2 "usage: dusklin" --bogus)
expect(2 "usage: dusklin" -)
expect(2 "usage: dusklin" --seed)
expect(2 "usage: dusklin" --seed x)
expect(2 "usage: dusklin" --seed -1)
expect(2 "usage: dusklin" --seed 12x)
expect(2 "usage: dusklin" --seed 4294967296)
expect(2 "usage: dusklin" --record)
expect(2 "usage: dusklin" one.log two.log)
expect(2 "usage: dusklin" --seed 5 one.log)
expect(2 "usage: dusklin" --record out.log one.log)
