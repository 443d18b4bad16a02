# zolvane.exe: a program of the Windows GUI subsystem with its icon, version
# information and manifest, and the Qt plug-ins a static Qt cannot find at run
# time. Included from the top CMakeLists.txt, after the zolvane target.
enable_language(RC)
find_package(Qt6 REQUIRED COMPONENTS Widgets)

set(windows_dir ${CMAKE_CURRENT_LIST_DIR})
set(ZOLVANE_ICO ${PROJECT_SOURCE_DIR}/packaging/icons/example.zolvane.Zolvane.ico)
set(ZOLVANE_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/zolvane.manifest)
# Windows wants all four numbers; those the project leaves out are 0.
set(version_parts)
foreach(part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    list(APPEND version_parts 0)
  else()
    list(APPEND version_parts ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN version_parts "," ZOLVANE_VERSION_COMMAS)
list(JOIN version_parts "." ZOLVANE_VERSION_DOTS)
configure_file(${windows_dir}/zolvane.manifest.in ${ZOLVANE_MANIFEST} @ONLY)
configure_file(${windows_dir}/zolvane.rc.in ${CMAKE_CURRENT_BINARY_DIR}/zolvane.rc @ONLY)

target_sources(zolvane PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/zolvane.rc)
# windres reads the resource script's dependencies only when told.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/zolvane.rc PROPERTIES
  OBJECT_DEPENDS "${ZOLVANE_ICO};${ZOLVANE_MANIFEST}")
# No console window beside the program's own.
set_target_properties(zolvane PROPERTIES WIN32_EXECUTABLE ON)

# A static Qt finds no plug-in folder at run time: the platform and the style
# are linked in. (A shared Qt loads them from beside the program instead.)
get_target_property(qt_core_type Qt6::Core TYPE)
if(qt_core_type STREQUAL "STATIC_LIBRARY")
  qt_import_plugins(zolvane INCLUDE Qt6::QWindowsIntegrationPlugin Qt6::QWindowsVistaStylePlugin)
endif()
# Qt's own Chinese texts (the buttons of message boxes, the folder chooser,
# context menus) go into translations/ beside the program, where the window
# looks for them. The build machine's copy serves: the same Qt version.
find_file(ZOLVANE_QT_CHINESE_TEXTS qtbase_zh_CN.qm
          PATHS /usr/share/qt6/translations ${QT_HOST_PATH}/share/qt6/translations
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(ZOLVANE_QT_CHINESE_TEXTS)
  add_custom_command(TARGET zolvane POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:zolvane>/translations
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZOLVANE_QT_CHINESE_TEXTS} $<TARGET_FILE_DIR:zolvane>/translations/
    VERBATIM)
else()
  message(WARNING "qtbase_zh_CN.qm (Debian package qt6-translations-l10n) not found: "
                  "message boxes of the Windows program will have English buttons")
endif()

# The licence and the notices of the others' work inside the program go
# beside it, with Windows' line ends, for any editor and the installer's
# licence page. The sources hold no @NAME@ for configure_file to replace.
include(GNUInstallDirs)
set(ZOLVANE_LICENSE_TXT ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt)
set(ZOLVANE_NOTICES_TXT ${CMAKE_CURRENT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${ZOLVANE_LICENSE_TXT} @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/packaging/THIRD-PARTY-NOTICES.txt ${ZOLVANE_NOTICES_TXT}
               @ONLY NEWLINE_STYLE CRLF)
install(FILES ${ZOLVANE_LICENSE_TXT} ${ZOLVANE_NOTICES_TXT} DESTINATION ${CMAKE_INSTALL_BINDIR})

# Release builds carry no symbols: the programs are what the installer ships.
target_link_options(zolvane PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
target_link_options(zolvane-cli PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)

# The installer, built on request (scripts/package-windows): NSIS's makensis
# runs on the build machine, also when cross-building.
set(ZOLVANE_INSTALLER ${CMAKE_BINARY_DIR}/zolvane-setup-${PROJECT_VERSION}.exe)
find_program(ZOLVANE_MAKENSIS NAMES makensis)
if(ZOLVANE_MAKENSIS)
  add_custom_command(OUTPUT ${ZOLVANE_INSTALLER}
    COMMAND ${ZOLVANE_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DVERSION4=${ZOLVANE_VERSION_DOTS}
            -DEXE=$<TARGET_FILE:zolvane> -DCLI_EXE=$<TARGET_FILE:zolvane-cli> -DQT_CHINESE_TEXTS=${ZOLVANE_QT_CHINESE_TEXTS}
            -DLICENSE_TXT=${ZOLVANE_LICENSE_TXT} -DNOTICES_TXT=${ZOLVANE_NOTICES_TXT}
            -DICON=${ZOLVANE_ICO} -DOUTFILE=${ZOLVANE_INSTALLER} ${windows_dir}/zolvane.nsi
    DEPENDS zolvane zolvane-cli ${windows_dir}/zolvane.nsi ${ZOLVANE_ICO} ${ZOLVANE_QT_CHINESE_TEXTS}
            ${ZOLVANE_LICENSE_TXT} ${ZOLVANE_NOTICES_TXT}
    VERBATIM)
  add_custom_target(installer DEPENDS ${ZOLVANE_INSTALLER})
else()
  message(STATUS "makensis (NSIS) not found: no installer target")
endif()
