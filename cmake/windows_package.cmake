# The package a Windows user unzips and runs: bocal.exe, the example table and
# a short README (CR LF line ends, for Notepad), together in one folder.
install(TARGETS bocal RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/examples/quenvartis.dat
              ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
        DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME bocal)
set(CPACK_PACKAGE_VENDOR bocal)
if(PROJECT_VERSION)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
else()
  set(CPACK_PACKAGE_VERSION 1.0.0)
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Proposes bocal dimensions from measured intonation deviations")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
