# Desktop integration, the man page and the Debian package. `cmake --install`
# lays out the programs, the libvips module, tag tables and version file
# (declared where they are built) and everything below; `cpack` turns the
# same layout into a .deb and into the relocatable release archive (TGZ)
# that `nixora --install-user` installs for one user and the updater takes
# from release to release.

set(NIXORA_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/Nixora/resources/desktop)
set(NIXORA_APP_ID app.nixora.Nixora)

# Man pages (version filled in, compressed as Debian wants them) and shell
# completions, for each program that is built.
set(NIXORA_PROGRAMS nixora-cli)
if(NIXORA_BUILD_GUI)
    list(APPEND NIXORA_PROGRAMS nixora)
endif()
set(NIXORA_COMPLETIONS_DIR ${CMAKE_SOURCE_DIR}/resources/completions)
set(NIXORA_MAN_PAGES)
foreach(program ${NIXORA_PROGRAMS})
    configure_file(${CMAKE_SOURCE_DIR}/resources/man/${program}.1 ${CMAKE_BINARY_DIR}/man/${program}.1 @ONLY)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${program}.1.gz
        COMMAND gzip -9 -n -f -k ${CMAKE_BINARY_DIR}/man/${program}.1
        DEPENDS ${CMAKE_BINARY_DIR}/man/${program}.1
        COMMENT "Compressing the ${program} man page")
    list(APPEND NIXORA_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    install(FILES ${CMAKE_BINARY_DIR}/man/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${NIXORA_COMPLETIONS_DIR}/nixora.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
    install(FILES ${NIXORA_COMPLETIONS_DIR}/_${program} DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
    install(FILES ${NIXORA_COMPLETIONS_DIR}/${program}.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
endforeach()
add_custom_target(nixora_man ALL DEPENDS ${NIXORA_MAN_PAGES})

if(NIXORA_BUILD_GUI)
    install(FILES ${NIXORA_DESKTOP_DIR}/${NIXORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${NIXORA_DESKTOP_DIR}/${NIXORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${NIXORA_DESKTOP_DIR}/${NIXORA_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size 16 24 32 48 64 128 256 512)
        install(FILES ${NIXORA_DESKTOP_DIR}/nixora-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${NIXORA_APP_ID}.png)
    endforeach()

    # "Clean metadata with Nixora" in the file managers.
    install(FILES ${NIXORA_DESKTOP_DIR}/nixora.nemo_action DESTINATION ${CMAKE_INSTALL_DATADIR}/nemo/actions)
    install(FILES ${NIXORA_DESKTOP_DIR}/nixora-clean-metadata.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus
        PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    install(FILES ${NIXORA_DESKTOP_DIR}/nixora-nautilus.py DESTINATION ${CMAKE_INSTALL_DATADIR}/nautilus-python/extensions)
    # Thunar reads custom actions only from the user's own uca.xml.
    install(FILES ${NIXORA_DESKTOP_DIR}/thunar-uca.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nixora/examples)
endif()

if(NIXORA_BUILD_TESTS)
    find_program(NIXORA_BASH bash)
    find_program(NIXORA_GROFF groff)
    if(NIXORA_BASH)
        add_test(NAME packaging_bash_completion COMMAND ${NIXORA_BASH} -n ${NIXORA_COMPLETIONS_DIR}/nixora.bash)
    endif()
    foreach(program ${NIXORA_PROGRAMS})
        if(NIXORA_GROFF)
            # -ww -z prints every warning and nothing else; any output fails.
            add_test(NAME packaging_man_page_${program}
                COMMAND ${NIXORA_GROFF} -man -Tutf8 -ww -z ${CMAKE_BINARY_DIR}/man/${program}.1)
            set_tests_properties(packaging_man_page_${program} PROPERTIES FAIL_REGULAR_EXPRESSION "warning|error")
        endif()
    endforeach()
    find_program(NIXORA_DESKTOP_FILE_VALIDATE desktop-file-validate)
    find_program(NIXORA_APPSTREAMCLI appstreamcli)
    if(NIXORA_DESKTOP_FILE_VALIDATE)
        add_test(NAME packaging_desktop_entry
            COMMAND ${NIXORA_DESKTOP_FILE_VALIDATE} ${NIXORA_DESKTOP_DIR}/${NIXORA_APP_ID}.desktop)
        set_tests_properties(packaging_desktop_entry PROPERTIES LABELS packaging FAIL_REGULAR_EXPRESSION "error:")
    endif()
    add_test(NAME packaging_translations_complete COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-translations)
    set_tests_properties(packaging_translations_complete PROPERTIES LABELS packaging)
    if(NIXORA_APPSTREAMCLI)
        add_test(NAME packaging_metainfo
            COMMAND ${NIXORA_APPSTREAMCLI} validate --no-net ${NIXORA_DESKTOP_DIR}/${NIXORA_APP_ID}.metainfo.xml)
        set_tests_properties(packaging_metainfo PROPERTIES LABELS packaging)
    endif()
endif()

set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME nixora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Nixora developers")
set(CPACK_PACKAGE_CONTACT "The Nixora developers <packages@nixora.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "remove private metadata from photos and PDF documents")
set(CPACK_PACKAGE_DESCRIPTION
    "Nixora removes EXIF, IPTC, XMP, GPS data and maker notes from JPEG, PNG, TIFF,\nWebP and HEIF images, and the XMP packet and document information from PDF\ndocuments. It comes as a desktop application with file-manager actions and as\nthe command-line tool nixora-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://nixora.app)
# The scan covers every ELF file of the package: the programs and the libvips
# module in lib/nixora, which alone brings libvips and glib.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads these as plugins, and libheif is opened on first use: the
# library scan cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, shared-mime-info, libheif1 (>= 1.15)")
# Qt's own catalogues translate the standard buttons and file dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-nautilus")
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/PackagingGenerators.cmake)
include(CPack)
