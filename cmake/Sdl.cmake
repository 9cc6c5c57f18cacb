# The desktop back end on SDL2: the window, the pictures painted in code,
# sound output and screenshots (engine/sdl/, art/). SDL2 with SDL2_ttf,
# SDL2_mixer and SDL2_image comes from Debian (scripts/install-deps.sh);
# -DROLLBANK_WITH_SDL=OFF builds the headless game alone.
option(ROLLBANK_WITH_SDL "Build the SDL2 desktop window back end" ON)
if(NOT ROLLBANK_WITH_SDL OR EMSCRIPTEN)
    return()
endif()

find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
# Debian's SDL2_image config carries a broken version field: ask for none.
find_package(SDL2_image CONFIG REQUIRED)

# The pictures, painted in code; no window library here.
add_library(rb_art STATIC art/Canvas.cpp art/Assets.cpp)
target_include_directories(rb_art PUBLIC ${PROJECT_SOURCE_DIR})
rollbank_set_warnings(rb_art)

file(GLOB ROLLBANK_SDL_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/sdl/*.cpp)
add_library(rb_sdl STATIC ${ROLLBANK_SDL_SOURCES})
target_link_libraries(rb_sdl PUBLIC rb_game rb_art SDL2::SDL2 SDL2_ttf::SDL2_ttf
    SDL2_mixer::SDL2_mixer SDL2_image::SDL2_image)
target_compile_definitions(rb_sdl PUBLIC ROLLBANK_HAVE_SDL=1)
rollbank_set_warnings(rb_sdl)
target_link_libraries(rollbank PRIVATE rb_sdl)

# The application icon, drawn at build time by the same painting code.
add_executable(rollbank_icon art/MakeIcon.cpp)
target_link_libraries(rollbank_icon PRIVATE rb_sdl)
rollbank_set_warnings(rollbank_icon)
set(ROLLBANK_ICON ${PROJECT_BINARY_DIR}/rollbank.png)
add_custom_command(OUTPUT ${ROLLBANK_ICON}
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy
        $<TARGET_FILE:rollbank_icon> ${ROLLBANK_ICON} 256
    DEPENDS rollbank_icon
    COMMENT "Drawing the application icon")
add_custom_target(rollbank_icon_png ALL DEPENDS ${ROLLBANK_ICON})
install(FILES art/rollbank.desktop DESTINATION share/applications)
install(FILES ${ROLLBANK_ICON} DESTINATION share/icons/hicolor/256x256/apps)

# The back end's tests: tests/unit/test_Sdl*.cpp are made by tests/ (after
# this file is read), so they get the back end once everything is known; and
# screenshots through the command line, with no display and no sound device.
function(rollbank_sdl_tests)
    file(GLOB sdl_tests ${PROJECT_SOURCE_DIR}/tests/unit/test_Sdl*.cpp)
    foreach(test_source ${sdl_tests})
        get_filename_component(test_name ${test_source} NAME_WE)
        if(TARGET ${test_name})
            target_link_libraries(${test_name} PRIVATE rb_sdl)
        endif()
    endforeach()
    # The keys of keyboard play are in the help text.
    add_test(NAME sdl.help COMMAND rollbank --help)
    set_tests_properties(sdl.help PROPERTIES
        PASS_REGULAR_EXPRESSION "Keys in the window:.*Backspace.*--screenshot FILE|--screenshot FILE.*Keys in the window:.*Backspace")
    file(GLOB shot_scripts ${PROJECT_SOURCE_DIR}/tests/e2e/screenshot_*.script)
    foreach(script ${shot_scripts})
        get_filename_component(script_name ${script} NAME_WE)
        add_test(NAME sdl.${script_name}
            COMMAND ${CMAKE_COMMAND}
                -DROLLBANK=$<TARGET_FILE:rollbank>
                -DSCRIPT=${script}
                -DWORKDIR=${PROJECT_BINARY_DIR}/tests/shots/${script_name}
                -P ${PROJECT_SOURCE_DIR}/tests/e2e/run_screenshot.cmake)
        set_tests_properties(sdl.${script_name} PROPERTIES
            ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
    endforeach()
endfunction()
if(ROLLBANK_BUILD_TESTS)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL rollbank_sdl_tests)
endif()
