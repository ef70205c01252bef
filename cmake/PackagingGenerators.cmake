# Per-generator settings, read by cpack. The TGZ is the release archive: the
# install prefix's contents (bin/, lib/nixora/ with the libvips module,
# share/ with share/nixora/Info.plist, the version file the updater checks)
# at the top level, relocatable (the programs find their data relative to
# themselves). It is unpacked and installed with `bin/nixora --install-user`,
# and signed and published for the updater with scripts/sign-release.
if(CPACK_GENERATOR STREQUAL "TGZ")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_PACKAGING_INSTALL_PREFIX "")
    set(CPACK_PACKAGE_FILE_NAME "nixora-${CPACK_PACKAGE_VERSION}-linux-x86_64")
endif()
