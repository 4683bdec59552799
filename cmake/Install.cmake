# Installation as a Linux desktop program: `cmake --install build --prefix P` (DESTDIR
# honoured) writes the program, its data, the launcher, the document types, the icon, the
# AppStream metadata and the man page; `make package` (cpack -G DEB) makes the Debian package.
# The files of desktop/ are the sources; the PNG icons, the MIME package and the man page are
# made from them and from the program's own tables at build time.
include(GNUInstallDirs)

# `ninja install` builds what it installs, not the whole tree with its tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

file(STRINGS ${CMAKE_SOURCE_DIR}/shell/program_version.cpp version_line REGEX "define BV_VERSION_NUMBER")
string(REGEX MATCH "[0-9]+(\\.[0-9]+)*" BV_PROGRAM_VERSION "${version_line}")
set(BV_APP_ID org.brantovale.Brantovale)
set(desktop_source ${CMAKE_SOURCE_DIR}/desktop)
set(desktop_build ${CMAKE_BINARY_DIR}/desktop)
file(MAKE_DIRECTORY ${desktop_build})

# The program's icon at the sizes freedesktop icon themes list, from its SVG.
set(BV_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(icon_svg ${desktop_source}/${BV_APP_ID}.svg)
find_program(BV_RSVG_CONVERT rsvg-convert)
if(NOT BV_RSVG_CONVERT)
  message(WARNING "rsvg-convert (librsvg2-bin, tools/setup.sh) is missing: the icon's PNGs are not made")
endif()
set(desktop_outputs "")
foreach(size ${BV_ICON_SIZES})
  set(png ${desktop_build}/icons/${size}x${size}/${BV_APP_ID}.png)
  if(BV_RSVG_CONVERT)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${desktop_build}/icons/${size}x${size}
      COMMAND ${BV_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${icon_svg}
      DEPENDS ${icon_svg} COMMENT "Drawing the program's icon at ${size} pixels" VERBATIM)
    list(APPEND desktop_outputs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endif()
endforeach()
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The document types: the file types table's extensions, the document's signature.
set(mime_xml ${desktop_build}/${BV_APP_ID}.xml)
add_custom_command(OUTPUT ${mime_xml}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/gen_mime_package.py
          ${CMAKE_SOURCE_DIR}/storage/data/file_types.tsv ${desktop_source}/mime_types.tsv ${mime_xml}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen_mime_package.py ${CMAKE_SOURCE_DIR}/storage/data/file_types.tsv
          ${desktop_source}/mime_types.tsv
  COMMENT "Writing the shared-mime-info package of the document types" VERBATIM)
list(APPEND desktop_outputs ${mime_xml})
install(FILES ${mime_xml} DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

# brantovale(1), from the page the shell's "help" writes.
set(man_page ${desktop_build}/brantovale.1)
add_custom_command(OUTPUT ${man_page}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/gen_man_page.py
          ${CMAKE_SOURCE_DIR}/shell/data/manual_page.tsv ${BV_PROGRAM_VERSION} ${man_page}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen_man_page.py ${CMAKE_SOURCE_DIR}/tools/string_tsv.py
          ${CMAKE_SOURCE_DIR}/shell/data/manual_page.tsv
  COMMENT "Writing the man page brantovale(1)" VERBATIM)
list(APPEND desktop_outputs ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

add_custom_target(bv_desktop_files ALL DEPENDS ${desktop_outputs})
add_dependencies(brantovale bv_desktop_files)

configure_file(${desktop_source}/${BV_APP_ID}.metainfo.xml ${desktop_build}/${BV_APP_ID}.metainfo.xml @ONLY)
install(FILES ${desktop_build}/${BV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop_source}/${BV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The program's two images and its data: the sample document with its reports, the standard plug-ins.
install(TARGETS brantovale brantovale-desktop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(BV_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/brantovale)
install(DIRECTORY ${CMAKE_BINARY_DIR}/sample/ DESTINATION ${BV_INSTALL_DATA}/Samples
        FILES_MATCHING PATTERN "*.brantovale" PATTERN "*.crep" PATTERN "*.adf_"
        PATTERN CMakeFiles EXCLUDE PATTERN data EXCLUDE)
install(DIRECTORY "${CMAKE_BINARY_DIR}/standard_plugins/Brantovale 9 Standard Plug-Ins" DESTINATION ${BV_INSTALL_DATA})
# The user manual (HTML and PDF) is installed by manual/ as share/brantovale/Manual.

# The Debian package. Its Depends are the packages of the libraries the built program links
# or loads (the windowed image's, a superset of the command-line image's; tools/deb_depends.py,
# asked when cpack runs) and the icon theme it draws from.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brantovale)
set(CPACK_PACKAGE_VERSION ${BV_PROGRAM_VERSION})
set(CPACK_PACKAGE_VENDOR "Brantovale")
set(CPACK_PACKAGE_CONTACT "Brantovale developers <developers@brantovale.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "double-entry accounts for a small business")
set(CPACK_PACKAGE_DESCRIPTION "Brantovale keeps one company's books in one document file: ledgers, GST/VAT,
currencies, stock, jobs, banking, reports, printed forms and scripts, with windows on the
desktop and a command-line shell.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, shared-mime-info, desktop-file-utils")
string(REPLACE "\n" "\n " CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Brantovale;ALL;/")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(BV_DEB_DEPENDS_TOOL ${CMAKE_SOURCE_DIR}/tools/deb_depends.py)
set(BV_DEB_PROGRAM $<TARGET_FILE:brantovale-desktop>)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/CPackDepends.cmake CONTENT
"execute_process(COMMAND ${Python3_EXECUTABLE} ${BV_DEB_DEPENDS_TOOL} ${BV_DEB_PROGRAM} adwaita-icon-theme
                OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR depends STREQUAL \"\")
  message(FATAL_ERROR \"tools/deb_depends.py found no dependencies of the program\")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS \"\${depends}\")
")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackDepends.cmake)
include(CPack)

# The install and the package checked by the desktop's own tools (tools/install_test.py).
add_test(NAME install_desktop_program COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/install_test.py)
set_tests_properties(install_desktop_program PROPERTIES ENVIRONMENT "BV_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT 600)
