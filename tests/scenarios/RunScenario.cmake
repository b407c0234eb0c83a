# Runs one scenario against the headless game in a fresh data folder. SETTINGS (a list
# of NAME=VALUE) become --setting arguments; with PORT_FILE, @PORT@ in them is the port
# a fixture's local server wrote there.
file(REMOVE_RECURSE ${DATA})
set(setting_args "")
if(PORT_FILE)
  file(STRINGS ${PORT_FILE} port LIMIT_COUNT 1)
endif()
foreach(setting ${SETTINGS})
  if(PORT_FILE)
    string(REPLACE "@PORT@" "${port}" setting "${setting}")
  endif()
  list(APPEND setting_args --setting "${setting}")
endforeach()
execute_process(
  COMMAND ${GAME} --headless --data-dir ${DATA} ${setting_args} --script ${SCRIPT} --log-level error
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "scenario ${SCRIPT} failed (status ${status})")
endif()
