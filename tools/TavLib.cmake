# The metadata library, one folder per subsystem; included by the main build and by fuzz/.
set(TAGROVE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

find_package(PkgConfig REQUIRED)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
find_package(exiv2 CONFIG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(PNG REQUIRED)

file(GLOB TAVLIB_SOURCES CONFIGURE_DEPENDS
    ${TAGROVE_ROOT}/core/*.cpp ${TAGROVE_ROOT}/registry/*.cpp
    ${TAGROVE_ROOT}/image/*.cpp ${TAGROVE_ROOT}/exchange/*.cpp)
add_library(tavlib STATIC ${TAVLIB_SOURCES})
target_include_directories(tavlib PUBLIC ${TAGROVE_ROOT})
target_link_libraries(tavlib PRIVATE PkgConfig::TINYXML2 exiv2lib JPEG::JPEG TIFF::TIFF PNG::PNG)

include(${CMAKE_CURRENT_LIST_DIR}/MakerNoteEnums.cmake)
