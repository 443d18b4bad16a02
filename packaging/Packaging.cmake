# Installation and the Debian package. Included from the top CMakeLists.txt,
# after the zolvane target, so that cpack finds its configuration at the top
# of the build folder.
include(GNUInstallDirs)

set(ZOLVANE_APP_ID example.zolvane.Zolvane)
set(packaging_dir ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS zolvane zolvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The freedesktop.org places: a desktop entry, the icon in the hicolor theme
# and AppStream metadata, all named by the application's id.
if(UNIX AND NOT APPLE)
  install(FILES ${packaging_dir}/${ZOLVANE_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${packaging_dir}/icons/${ZOLVANE_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${packaging_dir}/icons/png/${size}/${ZOLVANE_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  configure_file(${packaging_dir}/${ZOLVANE_APP_ID}.metainfo.xml.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${ZOLVANE_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${ZOLVANE_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The manual page, and what Debian asks of every package beside it: the
  # copyright and the changelog, compressed as its tools expect (no name or
  # time stamp inside, so the same sources give the same bytes). The
  # third-party notices go beside the copyright, compressed too, as Debian
  # wants every document of more than a few kilobytes but the copyright.
  configure_file(${packaging_dir}/debian/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY)
  configure_file(${packaging_dir}/debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
  set(doc_sources ${packaging_dir}/debian/zolvane.1 ${CMAKE_CURRENT_BINARY_DIR}/changelog
                  ${packaging_dir}/THIRD-PARTY-NOTICES.txt)
  set(doc_names zolvane.1.gz changelog.gz THIRD-PARTY-NOTICES.gz)
  set(gzipped)
  foreach(source name IN ZIP_LISTS doc_sources doc_names)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}
                       COMMAND gzip -9n -c ${source} > ${CMAKE_CURRENT_BINARY_DIR}/${name}
                       DEPENDS ${source} VERBATIM)
    list(APPEND gzipped ${CMAKE_CURRENT_BINARY_DIR}/${name})
  endforeach()
  # The command line's manual page and bash completion, written by the
  # program from its own option table; a cross-built program cannot run here.
  if(NOT CMAKE_CROSSCOMPILING)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/zolvane-cli.1.gz
                       COMMAND $<TARGET_FILE:zolvane-cli> man-page > ${CMAKE_CURRENT_BINARY_DIR}/zolvane-cli.1
                       COMMAND gzip -9n -f ${CMAKE_CURRENT_BINARY_DIR}/zolvane-cli.1
                       DEPENDS zolvane-cli VERBATIM)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/zolvane-cli.bash
                       COMMAND $<TARGET_FILE:zolvane-cli> completion bash > ${CMAKE_CURRENT_BINARY_DIR}/zolvane-cli.bash
                       DEPENDS zolvane-cli VERBATIM)
    list(APPEND gzipped ${CMAKE_CURRENT_BINARY_DIR}/zolvane-cli.1.gz ${CMAKE_CURRENT_BINARY_DIR}/zolvane-cli.bash)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zolvane-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    # The folder bash-completion loads a command's script from, by its name.
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zolvane-cli.bash
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zolvane-cli)
  endif()
  add_custom_target(zolvane_packaging_docs ALL DEPENDS ${gzipped})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zolvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
                ${CMAKE_CURRENT_BINARY_DIR}/THIRD-PARTY-NOTICES.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME zolvane)
set(CPACK_PACKAGE_VENDOR Zolvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Give all files of a folder new names in one go")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Renames every file of one folder at once, or copies them into an output\n"
  "folder under new names. The complete plan is previewed first, and Run\n"
  "carries out exactly that plan after one confirmation. It never replaces an\n"
  "existing file and lists failures without stopping. English and Chinese.")
set(CPACK_PACKAGE_CONTACT "Zolvane <${ZOLVANE_SUPPORT_CONTACT}>")
set(CPACK_STRIP_FILES ON)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://zolvane.example/)
  # The libraries come from the binary itself. What no library check can see:
  # the Chinese window needs a font with CJK glyphs, and Qt's own Chinese
  # texts are welcome but not required.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk | fonts-wqy-zenhei")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
endif()

include(CPack)
