# The maker-note enumerations are generated at build time from the engine's own printers
# (tools/MakerNoteEnums.cpp) into a header that the registry's maker-note tables include.
add_executable(makernote_enums ${CMAKE_CURRENT_LIST_DIR}/MakerNoteEnums.cpp)
target_link_libraries(makernote_enums PRIVATE exiv2lib)

set(MAKERNOTE_ENUMS_HEADER ${CMAKE_CURRENT_BINARY_DIR}/generated/MakerNoteEnums.h)
add_custom_command(
    OUTPUT ${MAKERNOTE_ENUMS_HEADER}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND makernote_enums ${MAKERNOTE_ENUMS_HEADER}
    DEPENDS makernote_enums
    COMMENT "Generating maker-note enumerations"
    VERBATIM)
target_sources(tavlib PRIVATE ${MAKERNOTE_ENUMS_HEADER})
target_include_directories(tavlib PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
