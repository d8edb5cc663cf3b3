# CPack pre-build script (cmake/packaging.cmake): once the installed files are
# staged for the .deb, its doc folder gets Debian's copyright file, which
# carries the licence in place of LICENSE, and the changelog, compressed as
# Debian wants it.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(doc ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_PDSCOUT_DOCDIR})
file(REMOVE ${doc}/LICENSE)
file(COPY_FILE ${CPACK_PDSCOUT_DEB_DOCS}/copyright ${doc}/copyright)
execute_process(COMMAND gzip -9 -n -c ${CPACK_PDSCOUT_DEB_DOCS}/changelog
                OUTPUT_FILE ${doc}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD ${doc}/copyright ${doc}/changelog.gz
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
