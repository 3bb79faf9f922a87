# Plays the mixed keys of tools/catalogue-keys for SEED (COUNT presses) and compares the sha256 of
# the final state with DIGEST. The state stays in OUT for a look.
file(MAKE_DIRECTORY ${OUT})
set(actual_state ${OUT}/catalogue-${SEED}.json)
file(REMOVE ${actual_state})

execute_process(COMMAND ${KEYGEN} ${SEED} ${COUNT} RESULT_VARIABLE failed OUTPUT_VARIABLE keys
  ERROR_VARIABLE error OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed)
  message(FATAL_ERROR "catalogue seed ${SEED}: ${KEYGEN} failed (${failed}): ${error}")
endif()
execute_process(COMMAND ${PROGRAM} --seed ${SEED} --keys "${keys}" --state ${actual_state}
  RESULT_VARIABLE failed ERROR_VARIABLE error)
if(failed)
  message(FATAL_ERROR "catalogue seed ${SEED}: dusklin-headless failed (${failed}): ${error}")
endif()

file(SHA256 ${actual_state} digest)
if(NOT digest STREQUAL DIGEST)
  file(READ ${actual_state} state)
  set(summary "")
  foreach(field player life loot spotted gameOver)
    string(JSON value GET "${state}" ${field})
    string(APPEND summary " ${field} ${value};")
  endforeach()
  message(FATAL_ERROR "catalogue seed ${SEED}: the final state after ${COUNT} keys changed\n"
                      "  expected sha256 ${DIGEST}\n  actual   sha256 ${digest}\n"
                      " ${summary}\n  actual state: ${actual_state}\n"
                      "  replay: ${PROGRAM} --seed ${SEED} --keys \"$(${KEYGEN} ${SEED} ${COUNT})\" --trace T.jsonl\n"
                      "If the change is intended, run tools/refresh-goldens and commit the result.")
endif()
