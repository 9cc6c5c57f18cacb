# One place for the warning flags of every target we build.
option(ROLLBANK_WERROR "Treat compiler warnings as errors" OFF)

function(rollbank_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(ROLLBANK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
