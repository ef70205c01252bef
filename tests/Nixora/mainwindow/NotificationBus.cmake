# The notification test once more on a private session bus of its own.
find_program(NIXORA_DBUS_RUN_SESSION dbus-run-session)
if(NIXORA_DBUS_RUN_SESSION AND TARGET gui_NotificationTest)
    add_test(NAME gui_NotificationTest_dbus
        COMMAND ${NIXORA_DBUS_RUN_SESSION} -- $<TARGET_FILE:gui_NotificationTest>)
    set_tests_properties(gui_NotificationTest_dbus PROPERTIES
        ENVIRONMENT "LANG=C;LC_ALL=C;QT_QPA_PLATFORM=offscreen;TZ=UTC;NIXORA_EXPECT_SESSION_BUS=1"
        LABELS gui TIMEOUT 120)
endif()
