# The part of the pages' core that needs no library, not even GLib: what the pages show and how they
# filter, copy and remember it. The GTK pages get it through tagrove_fmcore, the Dolphin page links it
# in its own build (Qt 5 on Debian 12). TAGROVE_LOCALE_DIR names the installed catalogues' folder.
add_library(tagrove_pagecore STATIC
    ${CMAKE_CURRENT_LIST_DIR}/JsonValue.cpp ${CMAKE_CURRENT_LIST_DIR}/PageData.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageRows.cpp ${CMAKE_CURRENT_LIST_DIR}/PageSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageTexts.cpp ${CMAKE_CURRENT_LIST_DIR}/FlatItems.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../core/TavTranslate.cpp ${CMAKE_CURRENT_LIST_DIR}/../../core/TavTextUtil.cpp)
set_target_properties(tagrove_pagecore PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(tagrove_pagecore PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../..)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/PageTexts.cpp TARGET_DIRECTORY tagrove_pagecore
    PROPERTIES COMPILE_DEFINITIONS "TAGROVE_LOCALE_DIR=\"${TAGROVE_LOCALE_DIR}\"")
