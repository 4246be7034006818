# Installation layout and the Debian package (scripts/package.sh builds it with CPack):
#   /usr/lib/vst3/ZT-4 Multiband Fuzz.vst3   /usr/lib/lv2/ZT-4 Multiband Fuzz.lv2
#   /usr/bin/zt4-multiband-fuzz (the standalone application)   /usr/bin/zt4-render
#   the desktop entry, the icon in three sizes, both programs' manual pages, and the copyright file
#   and the changelog in /usr/share/doc/zt4-multiband-fuzz.

set(ZT4_PACKAGE_NAME zt4-multiband-fuzz)
# The package's own revision: it counts changes to the packaging of one version of the product.
set(ZT4_DEBIAN_REVISION 1)
set(ZT4_DEBIAN_VERSION ${PROJECT_VERSION}-${ZT4_DEBIAN_REVISION})
set(ZT4_ICON_SIZES 48 128 256)

# The icon is drawn by the product's own textures at build time; no image is kept with the sources.
set(ZT4_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
set(icon_files)
foreach(size IN LISTS ZT4_ICON_SIZES)
    set(icon "${ZT4_ICON_DIR}/${size}x${size}/${ZT4_PACKAGE_NAME}.png")
    add_custom_command(OUTPUT "${icon}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${ZT4_ICON_DIR}/${size}x${size}"
        COMMAND zt4-icon ${size} "${icon}"
        DEPENDS zt4-icon
        VERBATIM)
    list(APPEND icon_files "${icon}")
endforeach()
add_custom_target(zt4-icons ALL DEPENDS ${icon_files})

set(ZT4_DESKTOP_EXEC ${ZT4_PACKAGE_NAME})
configure_file(cmake/zt4-multiband-fuzz.desktop.in "${CMAKE_BINARY_DIR}/${ZT4_PACKAGE_NAME}.desktop" @ONLY)

# Debian wants the manual pages and the changelog compressed, and without a time stamp inside (-n), so
# that the same sources make the same package.
file(STRINGS cmake/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^${ZT4_PACKAGE_NAME} \\(${ZT4_DEBIAN_VERSION}\\) ")
    message(FATAL_ERROR "The latest entry of cmake/changelog is not for ${ZT4_DEBIAN_VERSION}: add one")
endif()
set(ZT4_DOC_DIR "${CMAKE_BINARY_DIR}/doc")
configure_file(cmake/changelog "${ZT4_DOC_DIR}/changelog.Debian" COPYONLY)
set(compressed_docs "${ZT4_DOC_DIR}/changelog.Debian.gz")
set(ZT4_MAN_PAGES zt4-render zt4-multiband-fuzz)
foreach(page IN LISTS ZT4_MAN_PAGES)
    configure_file(docs/man/${page}.1.in "${ZT4_DOC_DIR}/${page}.1" @ONLY)
    list(APPEND compressed_docs "${ZT4_DOC_DIR}/${page}.1.gz")
endforeach()
foreach(compressed IN LISTS compressed_docs)
    string(REGEX REPLACE "\\.gz$" "" plain "${compressed}")
    add_custom_command(OUTPUT "${compressed}"
        COMMAND gzip -9nkf "${plain}"
        DEPENDS "${plain}"
        VERBATIM)
endforeach()
add_custom_target(zt4-docs ALL DEPENDS ${compressed_docs})

# The targets the package (and the main job's per-user install) are made of.
add_custom_target(zt4-package-contents)
add_dependencies(zt4-package-contents ZT4_VST3 ZT4_LV2 ZT4_Standalone zt4-render zt4-icons zt4-docs)

# Plug-ins go to lib/ itself, not the multiarch directory: that is where hosts look for them.
include(GNUInstallDirs)
install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:ZT4_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:ZT4_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
install(PROGRAMS "$<TARGET_FILE:ZT4_Standalone>" DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${ZT4_PACKAGE_NAME})
install(TARGETS zt4-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${CMAKE_BINARY_DIR}/${ZT4_PACKAGE_NAME}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS ZT4_ICON_SIZES)
    install(FILES "${ZT4_ICON_DIR}/${size}x${size}/${ZT4_PACKAGE_NAME}.png"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES cmake/copyright "${ZT4_DOC_DIR}/changelog.Debian.gz" DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${ZT4_PACKAGE_NAME})
foreach(page IN LISTS ZT4_MAN_PAGES)
    install(FILES "${ZT4_DOC_DIR}/${page}.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# Every binary is stripped here, as Debian's own packaging tools strip them: the plug-in modules of
# their unneeded symbols too, all of the compiler's notes. A plug-in module is a library that hosts
# open, never a program, so it is not executable either.
if(CMAKE_STRIP)
    install(CODE "set(ZT4_STRIP \"${CMAKE_STRIP}\")")
    install(CODE [[
        set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
        file(GLOB modules "${root}/lib/vst3/*/Contents/*/*.so" "${root}/lib/lv2/*/*.so")
        foreach(module IN LISTS modules)
            execute_process(COMMAND "${ZT4_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded
                "${module}" COMMAND_ERROR_IS_FATAL ANY)
            file(CHMOD "${module}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        endforeach()
        foreach(program IN ITEMS "${root}/bin/zt4-multiband-fuzz" "${root}/bin/zt4-render")
            execute_process(COMMAND "${ZT4_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
                COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    ]])
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_NAME ${ZT4_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZT4_DEBIAN_REVISION})
set(CPACK_PACKAGE_VENDOR "Kestrow Audio")
set(CPACK_PACKAGE_CONTACT "Kestrow Audio <packages@kestrow-audio.com>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # zt4-multiband-fuzz_1.1.0-1_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "four-band distortion plug-in (VST3, LV2) and standalone application")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "ZT-4 Multiband Fuzz by Kestrow Audio splits the signal into four phase-aligned\n"
    "bands and drives each into one of five curves (Tube, Tape, Transistor, Fuzz,\n"
    "Fold), with seventeen factory programs. This package holds the VST3 and LV2\n"
    "plug-ins, a standalone application playing through ALSA or JACK, and\n"
    "zt4-render, which runs audio files through the same processor from the\n"
    "command line.")
# Library dependencies are computed by dpkg-shlibdeps. The window system libraries are opened at run
# time by the framework, so the package tools cannot see them; JACK is used only when a server runs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrender1, libxrandr2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack-0.125")
# The package is made of what zt4-package-contents built; making it must not build the tests as well.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
