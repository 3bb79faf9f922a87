# A short fuzz run: the seed corpus first, then RUNS new inputs from a fixed seed, so the same
# inputs run every time. A crash, a broken invariant or a timeout fails it.
if(NOT EXISTS ${FUZZER})
  message(FATAL_ERROR "no fuzz target at ${FUZZER}: run make fuzz-build")
endif()
# make fuzz reads the same flags: the lines of every target and those of this one.
get_filename_component(name ${FUZZER} NAME)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/flags.txt lines)
set(flags "")
foreach(line ${lines})
  if(line MATCHES "^-")
    list(APPEND flags ${line})
  elseif(line MATCHES "^${name} +(-.*)$")
    list(APPEND flags ${CMAKE_MATCH_1})
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -seed=1 ${flags} -artifact_prefix=${WORK}/ ${WORK}/corpus ${SEEDS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the input is in ${WORK}")
endif()
