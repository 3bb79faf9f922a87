# Replays GOLDEN/NAME.log at SIZE and compares the trace, the state, and the frame when FRAME is
# png, with GOLDEN/NAME.jsonl, GOLDEN/NAME.json and GOLDEN/NAME.png. The actual files stay in OUT
# for a look.
file(MAKE_DIRECTORY ${OUT})
set(actual_trace ${OUT}/${NAME}.jsonl)
set(actual_state ${OUT}/${NAME}.json)
set(actual_frame ${OUT}/${NAME}.png)
set(args ${GOLDEN}/${NAME}.log --size ${SIZE} --trace ${actual_trace} --state ${actual_state})
if(FRAME STREQUAL "png")
  list(APPEND args --screenshot ${actual_frame})
endif()
execute_process(COMMAND ${PROGRAM} ${args} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dusklin-headless failed (${rc}): ${err}")
endif()

set(refresh "If the change is intended, run tools/refresh-goldens and commit the result.")

# Shows the start of the unified diff of two text files.
function(show_diff expected actual)
  execute_process(COMMAND diff -u ${expected} ${actual} OUTPUT_VARIABLE diff)
  string(LENGTH "${diff}" length)
  if(length GREATER 6000)
    string(SUBSTRING "${diff}" 0 6000 diff)
    string(APPEND diff "\n[... cut; compare the files for the rest]")
  endif()
  message(NOTICE "${diff}")
endfunction()

# The trace first: a line per key press, so its first difference is the turn where the replay
# went another way.
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${GOLDEN}/${NAME}.jsonl ${actual_trace}
  RESULT_VARIABLE differs)
if(differs)
  show_diff(${GOLDEN}/${NAME}.jsonl ${actual_trace})
  message(FATAL_ERROR "${NAME}: the trace differs from ${GOLDEN}/${NAME}.jsonl (the diff above; line n is "
                      "key press n)\nactual trace: ${actual_trace}\n${refresh}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${GOLDEN}/${NAME}.json ${actual_state}
  RESULT_VARIABLE differs)
if(differs)
  # One line per field, list element and map row: the diff points at what changed.
  show_diff(${GOLDEN}/${NAME}.json ${actual_state})
  message(FATAL_ERROR "${NAME}: the state differs from ${GOLDEN}/${NAME}.json (the diff above)\n"
                      "actual state: ${actual_state}\n${refresh}")
endif()

if(FRAME STREQUAL "png")
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${GOLDEN}/${NAME}.png ${actual_frame}
    RESULT_VARIABLE frame_differs)
  if(frame_differs)
    message(FATAL_ERROR "${NAME}: the last frame differs from ${GOLDEN}/${NAME}.png (the state matches)\n"
                        "actual frame: ${actual_frame}\n${refresh}")
  endif()
endif()
