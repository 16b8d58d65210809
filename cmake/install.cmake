# What `cmake --install` puts under the prefix.
include(GNUInstallDirs)

if(WIN32)
  # One folder that a Windows user unzips and runs: bocal.exe, the example
  # table and a short README (CR LF line ends, for Notepad), side by side.
  install(TARGETS bocal RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/quenvartis.dat
                ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
          DESTINATION .)
else()
  # The program, its manual page, and the README with the example table as
  # its documentation. The GNU directory names keep every destination
  # relative to the prefix.

  # The release date printed in the manual page's title line.
  set(BOCAL_RELEASE_DATE "2026-12-13")
  configure_file(${PROJECT_SOURCE_DIR}/doc/bocal.1.in ${PROJECT_BINARY_DIR}/doc/bocal.1 @ONLY)

  install(TARGETS bocal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/doc/bocal.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/examples/quenvartis.dat
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
