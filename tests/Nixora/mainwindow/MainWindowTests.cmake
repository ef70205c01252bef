# Extra registrations of the main window tests. The notification test once
# more on a private session bus of its own:
find_program(NIXORA_DBUS_RUN_SESSION dbus-run-session)
if(NIXORA_DBUS_RUN_SESSION AND TARGET gui_NotificationTest)
    add_test(NAME gui_NotificationTest_dbus
        COMMAND ${NIXORA_DBUS_RUN_SESSION} -- $<TARGET_FILE:gui_NotificationTest>)
    set_tests_properties(gui_NotificationTest_dbus PROPERTIES
        ENVIRONMENT "LANG=C;LC_ALL=C;QT_QPA_PLATFORM=offscreen;TZ=UTC;NIXORA_EXPECT_SESSION_BUS=1"
        LABELS gui TIMEOUT 120)
endif()

# The flow test asks exiftool about the cleaned files while Qt's threads run;
# ThreadSanitizer would otherwise stop the forked child before it runs exiftool.
set(NIXORA_GUI_TEST_EXTRA_PROPERTIES_gui_MainWindowFlowTest
    "ENVIRONMENT_MODIFICATION \"TSAN_OPTIONS=string_append::die_after_fork=0\"")
