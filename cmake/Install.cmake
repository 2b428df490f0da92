# Installing like a desktop application: the programs into bin, the read-only resources into
# share/zephra (the programs look for ../share/zephra beside themselves, so no environment
# variable is needed), launchers, icons, AppStream metainfo, file types, the thumbnailer and
# the manual pages; and the Debian package built from the same rules by `cpack -G DEB`.
include(GNUInstallDirs)

set(ZEPHRA_PROGRAMS zephra zephra-shell zephra-editor zephra-manager)
install(TARGETS ${ZEPHRA_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The component libraries the shell loads when it first creates a monitor: in the program folder,
# where their class registrations point; the monitor's library finds the report's beside itself.
foreach(library zephra_monitor_library zephra_report_library)
  if(TARGET ${library})
    install(TARGETS ${library} LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The resource folder's name beside the programs is fixed: ../share/zephra from bin.
install(DIRECTORY ${ZEPHRA_DATA_DIR}/lang ${ZEPHRA_DATA_DIR}/help ${ZEPHRA_DATA_DIR}/images
                  ${ZEPHRA_DATA_DIR}/samples
        DESTINATION share/zephra)

set(desktop ${ZEPHRA_DATA_DIR}/desktop)
install(FILES ${desktop}/zephra-shell.desktop ${desktop}/zephra-editor.desktop
              ${desktop}/zephra-manager.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop}/zephra-shell.svg ${desktop}/zephra-editor.svg ${desktop}/zephra-manager.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${desktop}/org.zephra.Console.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop}/zephra-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME zephra.xml)

# The thumbnailer draws the first slide with `zephra doc render` and scales it to the size asked
# for. File managers run it without the user's PATH, so the entry names it by its full path,
# known only at install time (the prefix may be given then); the script finds the tool
# relative to itself.
install(PROGRAMS ${desktop}/zephra-thumbnailer DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/zephra)
install(CODE "
  set(ZEPHRA_INSTALL_FULL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(ZEPHRA_INSTALL_FULL_LIBEXECDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}\")
  configure_file(${desktop}/zephra.thumbnailer.in
                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/thumbnailers/zephra.thumbnailer\"
                 @ONLY)
")

# Manual pages written from each program's --help at build time, installed compressed as the
# distribution keeps them.
set(man_dir ${CMAKE_BINARY_DIR}/man)
set(ZEPHRA_SUMMARY_zephra "command-line tool of the Zephra measuring suite")
set(ZEPHRA_SUMMARY_zephra-shell "operator shell of the Zephra measuring suite")
set(ZEPHRA_SUMMARY_zephra-editor "slide-show editor of the Zephra measuring suite")
set(ZEPHRA_SUMMARY_zephra-manager "menu and station manager of the Zephra measuring suite")
set(man_pages "")
foreach(program IN LISTS ZEPHRA_PROGRAMS)
  set(sub OFF)
  if(program STREQUAL "zephra")
    set(sub ON)
  endif()
  add_custom_command(
    OUTPUT ${man_dir}/${program}.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
            "-DSUMMARY=${ZEPHRA_SUMMARY_${program}}" -DVERSION=${PROJECT_VERSION}
            -DSUBCOMMANDS=${sub} -DOUT=${man_dir}/${program}.1
            -P ${CMAKE_SOURCE_DIR}/cmake/HelpToMan.cmake
    COMMAND gzip -9nf ${man_dir}/${program}.1
    DEPENDS ${program} ${CMAKE_SOURCE_DIR}/cmake/HelpToMan.cmake
    COMMENT "Writing the manual page of ${program}"
    VERBATIM)
  list(APPEND man_pages ${man_dir}/${program}.1.gz)
endforeach()
add_custom_target(man ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: `make package` (or `cpack -G DEB` in the build tree).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zephra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zephra developers <zephra@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch-screen operator suite for coordinate measuring machines")
set(CPACK_PACKAGE_DESCRIPTION
    "The operator shell with its live, report and status monitors, the slide-show editor, the manager and the zephra command-line tool.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Qt and SQLite come from the libraries the programs link (dpkg-shlibdeps); what is loaded at
# run time and not linked is named: the SVG image plugin and the fonts the slides use.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-liberation2, fonts-dejavu-core, fontconfig")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# Installed as into /usr below a staging folder, so the thumbnailer names /usr/bin/zephra.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
include(CPack)
