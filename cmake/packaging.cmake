# Packages made by `cpack` from the install rules of cmake/install.cmake.
# Everything about packaging is here: the settings every package shares first,
# then one block per platform with its generators and their own settings.

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the bocal authors")
set(BOCAL_PACKAGE_MAINTAINER "bocal maintainers <bocal@example.org>"
  CACHE STRING "Maintainer named in the packages (name <address>)")
set(CPACK_PACKAGE_CONTACT ${BOCAL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "propose new bocal dimensions that bring six reference notes in tune")
set(CPACK_PACKAGE_DESCRIPTION [=[
bocal helps an instrument maker adjust the bocal (the crook that carries
the reed) of a wind instrument. From a table of how many cents each of six
reference notes moves per millimetre of change of the bocal's small-end
diameter, large-end diameter and length, and from the deviations measured
with the present bocal, it proposes new dimensions by least squares, with
a deliberate half step, and predicts the deviations with the new bocal.]=])
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
# The archive's name says which processor its program runs on.
set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/node_modules/")

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # A Debian package and a plain archive of the same installed tree, in
  # build/<preset>/packages; the installed program carries no debugging
  # symbols.
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
  set(CPACK_STRIP_FILES ON)

  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Debian's name for the processor the program is built for (which is not
  # the build machine's when cross-compiling).
  set(bocal_deb_architectures x86_64 amd64 AMD64 amd64 aarch64 arm64 arm64 arm64
    i686 i386 i386 i386 armv7l armhf)
  list(FIND bocal_deb_architectures ${CMAKE_SYSTEM_PROCESSOR} bocal_index)
  if(bocal_index GREATER_EQUAL 0 AND bocal_index LESS 14)
    math(EXPR bocal_index "${bocal_index} + 1")
    list(GET bocal_deb_architectures ${bocal_index} CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  endif()
  # The program is linked statically, so it depends on no other package; a
  # dynamically linked build gets its library dependencies worked out.
  if(BOCAL_STATIC AND NOT BOCAL_SANITIZE)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
  # The Debian package also carries the copyright file, the changelog, the
  # lintian overrides and the compressed manual page that Debian asks for
  # (cmake/deb_staging.cmake).
  configure_file(${PROJECT_SOURCE_DIR}/packaging/deb/changelog.in
    ${PROJECT_BINARY_DIR}/packaging/deb/changelog @ONLY)
  set(CPACK_BOCAL_DEB_COPYRIGHT ${PROJECT_SOURCE_DIR}/packaging/deb/copyright)
  set(CPACK_BOCAL_DEB_OVERRIDES ${PROJECT_SOURCE_DIR}/packaging/deb/lintian-overrides)
  set(CPACK_BOCAL_STRIP ${CMAKE_STRIP})
  set(CPACK_BOCAL_DEB_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(CPACK_BOCAL_DEB_CHANGELOG ${PROJECT_BINARY_DIR}/packaging/deb/changelog)
  set(CPACK_BOCAL_DEB_DOCDIR ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_BOCAL_DEB_MANDIR ${CMAKE_INSTALL_MANDIR})
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_staging.cmake)
elseif(WIN32)
  # A ZIP of one folder, bocal-<version>-win64 (or -win32 for the 32-bit
  # build), beside the build (scripts/test-windows unzips and runs it).
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_SYSTEM_NAME win32)
  else()
    set(CPACK_SYSTEM_NAME win64)
  endif()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR TGZ)
endif()

include(CPack)
