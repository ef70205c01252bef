# The user install taken from one signed release to the next, end to end:
# a script drives the real programs, cpack and a local HTTP server.
# Not in sanitizer builds: their programs are not what a release ships.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND NOT NIXORA_SANITIZE)
    add_test(NAME packaging_user_install_update
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/updates/user_install_update.py
                ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
    set_tests_properties(packaging_user_install_update PROPERTIES LABELS packaging TIMEOUT 300)
endif()
