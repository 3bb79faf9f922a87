# make help and the README's target table name the same targets, in the same order.
# Run as: cmake -DSOURCE=dir -P make_targets.cmake
execute_process(COMMAND make -s --no-print-directory -C ${SOURCE} help
                RESULT_VARIABLE rc OUTPUT_VARIABLE help ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "make help failed (${rc}): ${err}")
endif()
string(REGEX MATCHALL "(^|\n)make [a-z-]+" printed "${help}")
list(TRANSFORM printed REPLACE "^\n" "")

file(READ ${SOURCE}/README.md readme)
string(REGEX MATCHALL "\n\\| `make [a-z-]+` \\|" listed "${readme}")
list(TRANSFORM listed REPLACE "^\n\\| `(make [a-z-]+)` \\|$" "\\1")

if(NOT printed OR NOT printed STREQUAL listed)
  message(FATAL_ERROR "make help lists: ${printed}\nthe README lists: ${listed}")
endif()
