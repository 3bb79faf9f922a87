# A short fuzz run: the seed corpus first, then RUNS new inputs from a fixed seed, so the same
# inputs run every time. A crash, a broken invariant or a timeout fails it.
if(NOT EXISTS ${FUZZER})
  message(FATAL_ERROR "no fuzz target at ${FUZZER}: run make fuzz-build")
endif()
# make fuzz reads the same flags.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/flags.txt flags REGEX "^-")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -seed=1 ${flags} -artifact_prefix=${WORK}/ ${WORK}/corpus ${SEEDS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the input is in ${WORK}")
endif()
