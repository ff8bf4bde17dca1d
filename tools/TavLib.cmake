# The metadata library, one folder per subsystem; included by the main build and by fuzz/.
set(TAGROVE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

find_package(PkgConfig REQUIRED)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
find_package(exiv2 CONFIG REQUIRED)
# The picture codecs and what they need are linked statically: as shared libraries they add 11 to 15%
# to the start-up of a process that never decodes a picture.
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(CODECS REQUIRED libtiff-4 libpng16 libjpeg)
add_library(tavlib_codecs INTERFACE)
target_include_directories(tavlib_codecs INTERFACE ${CODECS_INCLUDE_DIRS})
foreach(name IN LISTS CODECS_STATIC_LIBRARIES)
    if(name MATCHES "^(m|z|pthread)$")
        target_link_libraries(tavlib_codecs INTERFACE ${name})
    else()
        find_library(TAVLIB_STATIC_${name} NAMES lib${name}.a REQUIRED)
        target_link_libraries(tavlib_codecs INTERFACE ${TAVLIB_STATIC_${name}})
    endif()
endforeach()
target_link_libraries(tavlib_codecs INTERFACE Threads::Threads)

file(GLOB TAVLIB_SOURCES CONFIGURE_DEPENDS
    ${TAGROVE_ROOT}/core/*.cpp ${TAGROVE_ROOT}/registry/*.cpp
    ${TAGROVE_ROOT}/image/*.cpp ${TAGROVE_ROOT}/exchange/*.cpp)
add_library(tavlib STATIC ${TAVLIB_SOURCES})
target_include_directories(tavlib PUBLIC ${TAGROVE_ROOT})
target_link_libraries(tavlib PRIVATE PkgConfig::TINYXML2 exiv2lib tavlib_codecs ZLIB::ZLIB)

