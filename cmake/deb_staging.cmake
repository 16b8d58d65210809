# Runs inside cpack once the installed tree is staged, before each package is
# made. For the Debian package only, it does what Debian's own packaging
# tools would: adds the copyright file, the changelog and the lintian
# overrides; drops the compiler's .comment and .note sections from the
# program, which the plain strip keeps; and compresses the manual page and
# the changelog with gzip -9n (no name or time stamp inside, so the same
# sources give the same bytes).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(docdir "${root}/${CPACK_BOCAL_DEB_DOCDIR}")
set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

file(COPY "${CPACK_BOCAL_DEB_COPYRIGHT}" "${CPACK_BOCAL_DEB_CHANGELOG}"
  DESTINATION "${docdir}" FILE_PERMISSIONS ${readable})
file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
file(COPY_FILE "${CPACK_BOCAL_DEB_OVERRIDES}" "${root}/share/lintian/overrides/bocal")
file(CHMOD "${root}/share/lintian/overrides/bocal" FILE_PERMISSIONS ${readable})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${status}")
  endif()
endfunction()

if(CPACK_BOCAL_STRIP)
  run("${CPACK_BOCAL_STRIP}" --remove-section=.comment --remove-section=.note
    "${root}/${CPACK_BOCAL_DEB_BINDIR}/bocal")
endif()
run(gzip -9nf "${docdir}/changelog" "${root}/${CPACK_BOCAL_DEB_MANDIR}/man1/bocal.1")
