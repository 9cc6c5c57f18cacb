# Runs one end-to-end script through `rollbank --screenshot` and checks that a
# PNG picture of the expected size was written.
# -DROLLBANK=<binary> -DSCRIPT=<file.script> -DWORKDIR=<scratch dir>
# Script lines "#! ARGS" add options, as for the headless runs.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(STRINGS ${SCRIPT} script_lines)
set(extra_args "")
foreach(line IN LISTS script_lines)
    if(line MATCHES "^#! (.*)$")
        separate_arguments(args UNIX_COMMAND "${CMAKE_MATCH_1}")
        list(APPEND extra_args ${args})
    endif()
endforeach()
set(shot ${WORKDIR}/shot.png)
execute_process(
    COMMAND ${ROLLBANK} --screenshot ${shot} --size 360x640 --prefs ${WORKDIR}/prefs.sqlite3
        ${extra_args} --script ${SCRIPT}
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "exit status ${status}\n${err}")
endif()
if(NOT EXISTS ${shot})
    message(FATAL_ERROR "no picture written\n${err}")
endif()
# PNG signature, then the IHDR chunk with width and height.
file(READ ${shot} head LIMIT 24 HEX)
string(SUBSTRING "${head}" 0 16 signature)
string(SUBSTRING "${head}" 32 16 size)
if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "not a PNG file: ${signature}")
endif()
if(NOT size STREQUAL "0000016800000280")
    message(FATAL_ERROR "unexpected picture size (hex width, height): ${size}")
endif()
