# Start-ups that cannot go well: each must end with a clear error line and a non-zero
# status, never a crash or a run that does nothing. Then --headless --load plays the
# scene it names.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/a_folder)
file(WRITE ${WORK}/a_file "not a folder\n")
file(WRITE ${WORK}/fast.scenario "start Gameplay\nspeed 1e30\nspeed 1e400\nspeed 5000\n")

# Content with its start-up scene emptied, and content whose player vehicle template
# is gone.
foreach(copy empty_startup no_vehicle)
  file(COPY ${CONTENT}/ DESTINATION ${WORK}/${copy})
endforeach()
file(WRITE ${WORK}/empty_startup/scenes/Splash.json "")
file(READ ${WORK}/no_vehicle/templates/vehicles.json vehicles)
string(REPLACE "\"name\": \"VehicleBase\"" "\"name\": \"Scrapped\"" vehicles "${vehicles}")
file(WRITE ${WORK}/no_vehicle/templates/vehicles.json "${vehicles}")

# name | content folder (- for the shipped one) | status | stderr must match | arguments, space-separated
set(cases
  "script_is_a_folder|-|2|is a folder|--script ${WORK}/a_folder"
  "data_dir_is_a_file|-|2|the data folder .* is not a folder|--headless --data-dir ${WORK}/a_file"
  "unknown_scene_to_load|-|2|there is no scene Nowhere. the scenes are Splash, MainMenu|--headless --load Nowhere"
  "unknown_start_scene_in_the_window|-|2|there is no scene Nowhere. the scenes are|--scene Nowhere"
  "startup_scene_empty|empty_startup|1|scene Splash cannot be built: scenes/Splash.json: the file is empty|--headless"
  "vehicle_template_missing|no_vehicle|1|no player vehicle|--headless --scene Gameplay"
  "script_speed_out_of_range|-|1|.|--script ${WORK}/fast.scenario")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 content)
  list(GET fields 2 expected_status)
  list(GET fields 3 expected_error)
  list(GET fields 4 args)
  separate_arguments(args UNIX_COMMAND "${args}")
  set(env)
  if(NOT content STREQUAL "-")
    set(env TRASHROUTE_DATA=${WORK}/${content})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${GAME} --data-dir ${WORK}/data_${name} ${args}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
  if(NOT status EQUAL expected_status OR NOT err MATCHES "${expected_error}" OR err MATCHES "AddressSanitizer|runtime error")
    message(FATAL_ERROR "${name}: status ${status} (expected ${expected_status}), stderr must match "
      "'${expected_error}':\n${err}\nstdout:\n${out}")
  endif()
  if(name STREQUAL "script_speed_out_of_range")
    string(REGEX MATCHALL "ERROR line [0-9]+: speed takes a number of km/h" refused "${out}")
    list(LENGTH refused count)
    if(NOT count EQUAL 3)
      message(FATAL_ERROR "${name}: every out-of-range speed must be refused:\n${out}")
    endif()
  endif()
endforeach()

execute_process(COMMAND ${GAME} --headless --data-dir ${WORK}/data_load --load Garage
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
if(NOT status EQUAL 0 OR NOT out MATCHES "scene: Garage" OR NOT out MATCHES "finished in Garage")
  message(FATAL_ERROR "--headless --load Garage: status ${status}\n${out}\n${err}")
endif()
