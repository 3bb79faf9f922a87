# With no display to open a window on, the Linux program ends at once with one line that says so
# and names the terminal and the headless programs, instead of waiting in a window nobody sees; make play says so
# and starts the terminal program.
# Run as: cmake -DDUSKLIN=path -DSOURCE=dir -DSCRATCH=dir -P no_display_test.cmake
set(failures 0)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(unset_all --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER)

# no_window(WHY ENV...): dusklin under the environment changes ENV says so within 10 s, naming WHY.
function(no_window why)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${unset_all} ASAN_OPTIONS=detect_leaks=0 ${ARGN}
                          ${DUSKLIN} --seed 1
                  RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 10)
  # SDL's own probes may add a line before ours; ours is the last.
  if(NOT got STREQUAL "1" OR NOT err MATCHES
     "(^|\n)dusklin: no display to open the window on \\(${why}\\); [^\n]*dusklin-tty plays the game in this terminal, and [^\n]*dusklin-headless without one[^\n]*\n$")
    message(SEND_ERROR "dusklin with ${ARGN}: status ${got}, expected 1 and the reason /${why}/; output:\n${out}${err}")
  endif()
endfunction()

no_window("DISPLAY and WAYLAND_DISPLAY are not set")
foreach(driver offscreen dummy)
  no_window("SDL_VIDEODRIVER is ${driver}" SDL_VIDEODRIVER=${driver})
endforeach()
# A display that does not answer: SDL either fails or falls back to a driver with no window.
no_window("SDL[^)]*" DISPLAY=:65000)

# make play without a display says so in one line and plays in the terminal instead; a dry run
# shows that without building anything.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${unset_all}
                        make -n --no-print-directory -C ${SOURCE} play RELEASE=${SCRATCH}/release
                RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
if(NOT got EQUAL 0 OR NOT out MATCHES "(^|\n)make play: no display \\(DISPLAY and WAYLAND_DISPLAY are not set\\), so the game starts in this terminal[^\n]*\n"
   OR NOT out MATCHES "${SCRATCH}/release/platform/tty/dusklin-tty" OR EXISTS ${SCRATCH}/release)
  message(SEND_ERROR "make play with no display: status ${got}; output:\n${out}${err}")
endif()
