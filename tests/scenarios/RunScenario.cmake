# Runs one scenario against the headless game in a fresh data folder.
file(REMOVE_RECURSE ${DATA})
execute_process(
  COMMAND ${GAME} --headless --data-dir ${DATA} --script ${SCRIPT} --log-level error
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "scenario ${SCRIPT} failed (status ${status})")
endif()
