# Records a scenario with the game's binary, replays the recording twice and checks the
# two end-state lines are the same; then a missing and a malformed recording must each
# give one error line and a non-zero status.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/drive.scenario "start Gameplay\nkey down Up\nwait 3\nkey down Left\nwait 1\nkey up Left\naxis Horizontal 0.5\nwait 2\n")
execute_process(COMMAND ${GAME} --headless --data-dir ${WORK}/data --record ${WORK}/run.rec --script ${WORK}/drive.scenario
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "recording the scenario failed (status ${status})")
endif()
foreach(run first second)
  execute_process(COMMAND ${GAME} --headless --replay ${WORK}/run.rec
    RESULT_VARIABLE status OUTPUT_VARIABLE ${run} ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "replay ${run} failed (status ${status})")
  endif()
endforeach()
if(NOT first MATCHES "^state Gameplay frame 360 player [-0-9.]+ [-0-9.]+ [-0-9.]+ speed [0-9]+ cash [0-9]+ unlocked [0-9]+\n$")
  message(FATAL_ERROR "the replay printed no end-state line: ${first}")
endif()
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two replays of one recording differ:\n${first}${second}")
endif()
file(WRITE ${WORK}/bad.rec "trashroute-recording 1\nscene \"Gameplay\"\nseed 1\n12 key-down Hyper\nend 20\n")
foreach(file missing.rec bad.rec)
  execute_process(COMMAND ${GAME} --headless --replay ${WORK}/${file}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(status EQUAL 0 OR NOT err MATCHES "^trashroute: [^\n]+\n$")
    message(FATAL_ERROR "replaying ${file}: status ${status}, expected one error line, got: ${err}")
  endif()
endforeach()
