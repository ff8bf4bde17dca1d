# Builds the Dolphin page's own project (Qt 5, KDE Frameworks 5) inside this build and installs it
# with this build's `cmake --install`.
include(ExternalProject)
include(GNUInstallDirs)

ExternalProject_Add(tagrove_dolphin
    SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
    BINARY_DIR ${TAGROVE_DOLPHIN_BUILD}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DTAGROVE_WERROR=${TAGROVE_WERROR}
        -DTAGROVE_BINDIR=${CMAKE_INSTALL_FULL_BINDIR} -DTAGROVE_LOCALE_DIR=${CMAKE_INSTALL_FULL_LOCALEDIR}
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
