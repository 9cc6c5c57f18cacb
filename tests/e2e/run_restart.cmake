# The sound switch survives a restart: one run turns sound on, a second run on
# the same preference file shows it, and turning it off again is kept too.
# -DROLLBANK=<binary> -DWORKDIR=<scratch dir>
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
set(prefs ${WORKDIR}/prefs.sqlite3)

function(run_game script_text out_var)
    file(WRITE ${WORKDIR}/run.script "${script_text}")
    execute_process(
        COMMAND ${ROLLBANK} --headless --prefs ${prefs} --script ${WORKDIR}/run.script
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "exit status ${status}\n${err}")
    endif()
    set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

run_game("tap play\nstate\ntap sound\nstate\n" first)
if(NOT first MATCHES "\"soundSprite\":\"Ui/Sound_Off\".*\n.*\"soundSprite\":\"Ui/Sound\"")
    message(FATAL_ERROR "a fresh store starts silent and the tap turns sound on:\n${first}")
endif()
run_game("tap play\nstate\ntap sound\n" second)
if(NOT second MATCHES "\"soundSprite\":\"Ui/Sound\"")
    message(FATAL_ERROR "the second run does not show the stored switch:\n${second}")
endif()
run_game("tap play\nstate\n" third)
if(NOT third MATCHES "\"soundSprite\":\"Ui/Sound_Off\"")
    message(FATAL_ERROR "turning sound off again was not kept:\n${third}")
endif()
