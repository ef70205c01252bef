# The application driven through the AT-SPI accessibility tree, from the
# keyboard, under Xvfb and a private session bus.
find_program(NIXORA_XVFB Xvfb)
find_program(NIXORA_XDOTOOL xdotool)
if(NIXORA_XVFB AND NIXORA_XDOTOOL AND EXISTS /usr/bin/python3)
    add_test(NAME accessibility_keyboard_clean
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-atspi-test $<TARGET_FILE:nixora>
                ${CMAKE_SOURCE_DIR}/tests/data/images/DSCN0010.jpg)
    set_tests_properties(accessibility_keyboard_clean PROPERTIES LABELS gui TIMEOUT 180)
endif()
