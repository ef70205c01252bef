# Per-generator settings, read by cpack. `cpack -G TGZ` makes the update
# archive: the install prefix's contents (bin/, share/, Info.plist) at the
# top level, to be signed and published for the updater.
if(CPACK_GENERATOR STREQUAL "TGZ")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_PACKAGING_INSTALL_PREFIX "")
    set(CPACK_PACKAGE_FILE_NAME "nixora-${CPACK_PACKAGE_VERSION}-linux-x86_64-update")
endif()
