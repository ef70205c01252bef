# One CTest entry per Qt Test function, so that a failure names its case.
# After each build the program lists its functions (-functions); CTest reads
# that list when it runs and registers "<target>.<function>" for each, with
# the properties given here.
set(NIXORA_QT_TEST_LISTER ${CMAKE_CURRENT_LIST_DIR}/QtTestList.cmake)

# nixora_discover_qt_tests(TARGET PROPERTIES_TEXT): PROPERTIES_TEXT is
# written as it stands after set_tests_properties(... PROPERTIES.
function(nixora_discover_qt_tests target properties_text)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.functions)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake)
    set(include_template ${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake.in)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DOUTPUT=${list_file} -P ${NIXORA_QT_TEST_LISTER}
        BYPRODUCTS ${list_file}
        VERBATIM)
    file(WRITE ${include_template}
"if(EXISTS \"${list_file}\")
    file(STRINGS \"${list_file}\" functions)
    foreach(function IN LISTS functions)
        add_test(\"${target}.\${function}\" \"$<TARGET_FILE:${target}>\" \"\${function}\")
        set_tests_properties(\"${target}.\${function}\" PROPERTIES ${properties_text})
    endforeach()
else()
    add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
    file(GENERATE OUTPUT ${include_file} INPUT ${include_template})
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
