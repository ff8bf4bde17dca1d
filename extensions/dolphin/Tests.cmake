# The page's tests, whichever build made it: the plugin and the test programs are in
# TAGROVE_DOLPHIN_BUILD.
add_test(NAME dolphin_properties_page COMMAND ${TAGROVE_DOLPHIN_BUILD}/PropertiesPageTest)
set_tests_properties(dolphin_properties_page PROPERTIES TIMEOUT 120 LABELS "desktop;dolphin"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_PLUGIN_PATH=${TAGROVE_DOLPHIN_BUILD}")

# Dolphin itself under Xvfb: the page over D-Bus and registration before and after.
add_test(NAME dolphin_properties_e2e
    COMMAND ${DBUS_RUN_SESSION} -- /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/e2e/dolphin_e2e.py
        ${TAGROVE_DOLPHIN_BUILD} $<TARGET_FILE:tagrove> $<TARGET_FILE:tagrove-desktop>
        ${PROJECT_SOURCE_DIR}/tests/data/samples/cameras/gps_DSCN0010.jpg ${CMAKE_BINARY_DIR}/dolphin-properties.png)
set_tests_properties(dolphin_properties_e2e PROPERTIES TIMEOUT 300 LABELS "e2e;desktop;dolphin"
    RESOURCE_LOCK xvfb_display)
