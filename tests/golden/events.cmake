# The events of GOLDEN/NAME.log, as dusklin-headless --events and, when WINDOW is given, the
# window program's --events print them, compared with GOLDEN/NAME.events.json; with SUMMARY set,
# the picture of the run compared with GOLDEN/NAME.summary.png too.
file(MAKE_DIRECTORY ${OUT})
set(refresh "If the change is intended, run tools/refresh-goldens and commit the result.")

function(compare expected actual what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${expected} ${actual} RESULT_VARIABLE differs)
  if(differs)
    execute_process(COMMAND diff -u ${expected} ${actual} OUTPUT_VARIABLE diff)
    message(FATAL_ERROR "${NAME}: ${what} differ from ${expected}\n${diff}\nactual: ${actual}\n${refresh}")
  endif()
endfunction()

set(args ${GOLDEN}/${NAME}.log --events ${OUT}/${NAME}.events.json)
if(SUMMARY)
  list(APPEND args --summary ${OUT}/${NAME}.summary.png)
endif()
execute_process(COMMAND ${PROGRAM} ${args} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dusklin-headless failed (${rc}): ${err}")
endif()
compare(${GOLDEN}/${NAME}.events.json ${OUT}/${NAME}.events.json "the events")
if(SUMMARY)
  compare(${GOLDEN}/${NAME}.summary.png ${OUT}/${NAME}.summary.png "the summary picture")
endif()

# The window program prints them without opening a window, so without a display.
if(WINDOW)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                          ${WINDOW} --events ${GOLDEN}/${NAME}.log
    RESULT_VARIABLE rc OUTPUT_FILE ${OUT}/${NAME}.window-events.json ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dusklin --events failed (${rc}): ${err}")
  endif()
  compare(${GOLDEN}/${NAME}.events.json ${OUT}/${NAME}.window-events.json "the window program's events")
endif()
