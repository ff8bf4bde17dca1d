# Builds the Dolphin page's own project (Qt 5) inside this build, installs it with this build's
# `cmake --install`, and registers its tests here.
include(ExternalProject)
include(GNUInstallDirs)

set(TAGROVE_DOLPHIN_BUILD ${CMAKE_BINARY_DIR}/dolphin)
ExternalProject_Add(tagrove_dolphin
    SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
    BINARY_DIR ${TAGROVE_DOLPHIN_BUILD}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
        -DTAGROVE_BINDIR=${CMAKE_INSTALL_FULL_BINDIR}
        -DTAGROVE_TEST_CLI=$<TARGET_FILE:tagrove>
        -DTAGROVE_TEST_SAMPLES=${PROJECT_SOURCE_DIR}/tests/data/samples
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
# Strips when the outer install does (CPack does for the package), as install(TARGETS) would.
install(CODE "
    set(strip_option)
    if(CMAKE_INSTALL_DO_STRIP)
        set(strip_option --strip)
    endif()
    execute_process(COMMAND \${CMAKE_COMMAND} --install ${TAGROVE_DOLPHIN_BUILD} --prefix \${CMAKE_INSTALL_PREFIX} \${strip_option}
        COMMAND_ERROR_IS_FATAL ANY)")

add_test(NAME dolphin_properties_page COMMAND ${TAGROVE_DOLPHIN_BUILD}/PropertiesPageTest)
set_tests_properties(dolphin_properties_page PROPERTIES TIMEOUT 120 LABELS "desktop;dolphin"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_PLUGIN_PATH=${TAGROVE_DOLPHIN_BUILD}")

# Dolphin itself under Xvfb: the page over D-Bus and registration before and after.
add_test(NAME dolphin_properties_e2e
    COMMAND ${DBUS_RUN_SESSION} -- /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/e2e/dolphin_e2e.py
        ${TAGROVE_DOLPHIN_BUILD} $<TARGET_FILE:tagrove> $<TARGET_FILE:tagrove-desktop>
        ${PROJECT_SOURCE_DIR}/tests/data/samples/cameras/Canon_40D.jpg ${CMAKE_BINARY_DIR}/dolphin-properties.png)
set_tests_properties(dolphin_properties_e2e PROPERTIES TIMEOUT 300 LABELS "e2e;desktop;dolphin"
    RESOURCE_LOCK xvfb_display)
