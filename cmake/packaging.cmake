# Installing and packaging.
#
#   cmake --install build [--prefix DIR]   the programs, man pages, completion, docs
#   cpack --config build/CPackConfig.cmake the .deb (Linux) or the zip (Windows)
#
# Linux (GNUInstallDirs): bin/pdscout, share/man/man1/pdscout.1.gz,
# share/bash-completion/completions/pdscout, share/doc/pdscout/{README.md,LICENSE}.
# Windows: one flat folder with pdscout.exe, README.md, LICENSE and the man
# page rendered as text (pdscout.txt). pdscout-decode, in builds that have it,
# is installed beside pdscout with its man page and completion, where those
# exist (man/pdscout-decode.1, completion/pdscout-decode).
include(GNUInstallDirs)

set(pdscout_programs pdscout)
if(TARGET pdscout-decode)
  list(APPEND pdscout_programs pdscout-decode)
endif()

# Man pages carry the version text in their footer: @PDSCOUT_VERSION@.
set(man_pages)
foreach(program ${pdscout_programs})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/man/${program}.1)
    configure_file(man/${program}.1 man/${program}.1 @ONLY)
    list(APPEND man_pages ${program})
  endif()
endforeach()

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(doc_files README.md LICENSE)

if(WIN32)
  install(TARGETS ${pdscout_programs} RUNTIME DESTINATION .)
  install(FILES ${doc_files} DESTINATION .)
  # The man pages as plain text, for a system without man: mandoc's ASCII
  # rendering with its overstriking (bold, underline) taken out by col.
  find_program(PDSCOUT_MANDOC mandoc)
  find_program(PDSCOUT_COL col)
  if(PDSCOUT_MANDOC AND PDSCOUT_COL AND man_pages)
    set(texts)
    foreach(page ${man_pages})
      set(text ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.txt)
      add_custom_command(OUTPUT ${text}
        COMMAND ${PDSCOUT_MANDOC} -T ascii -O width=78 man/${page}.1 | ${PDSCOUT_COL} -bx > ${text}
        DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} VERBATIM)
      list(APPEND texts ${text})
    endforeach()
    add_custom_target(man_text ALL DEPENDS ${texts})
    install(FILES ${texts} DESTINATION .)
  else()
    message(STATUS "mandoc or col not found: the Windows package leaves out the man pages")
  endif()
else()
  install(TARGETS ${pdscout_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Compressed as Debian installs man pages (gzip -n: no name or time inside,
  # so the same page gives the same bytes).
  set(gz_pages)
  foreach(page ${man_pages})
    set(gz ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1.gz)
    add_custom_command(OUTPUT ${gz}
      COMMAND gzip -9 -n -c man/${page}.1 > ${gz}
      DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} VERBATIM)
    list(APPEND gz_pages ${gz})
  endforeach()
  if(gz_pages)
    add_custom_target(man_pages ALL DEPENDS ${gz_pages})
    install(FILES ${gz_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  foreach(program ${pdscout_programs})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/completion/${program})
      install(FILES completion/${program}
              DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
    endif()
  endforeach()
  install(FILES ${doc_files} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# ---- CPack ----------------------------------------------------------------
set(CPACK_PACKAGE_NAME pdscout)
set(CPACK_PACKAGE_VERSION ${PDSCOUT_VERSION})
set(CPACK_PACKAGE_VENDOR "The pdscout authors")
set(CPACK_PACKAGE_CONTACT "pdscout developers <pdscout@example.org>"
    CACHE STRING "maintainer of the packages (name <address>)")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DHCPv6 prefix-delegation probe")
set(CPACK_PACKAGE_DESCRIPTION
    "pdscout asks the DHCPv6 servers on one link whether they would delegate an
IPv6 prefix. It sends a single SOLICIT with an IA_PD from the interface's
link-local address, waits for an ADVERTISE, and reports each offered prefix
with its lifetimes, optionally with parts of the address hidden. Unless told
to be silent it also prints every message it sends or accepts, with every
option decoded and named. It keeps no state and configures nothing.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME pdscout-${PDSCOUT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # pdscout_<version>_<arch>.deb
  # A Debian version has no "-" in a package without a Debian revision; the
  # tag of a build after a release sorts after that release with "+"
  # (1.0.4 < 1.0.4+next < 1.0.5).
  string(REPLACE "-" "+" PDSCOUT_DEB_VERSION ${PDSCOUT_VERSION})
  set(CPACK_DEBIAN_PACKAGE_VERSION ${PDSCOUT_DEB_VERSION})
  set(CPACK_DEBIAN_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends from dpkg-shlibdeps
  # The copyright file (machine-readable, the licence from LICENSE) and the
  # changelog that a Debian package carries in its doc folder, put there by
  # cmake/deb-docs.cmake once CPack has staged the installed files. The
  # changelog's date honours SOURCE_DATE_EPOCH (scripts/release sets it).
  file(STRINGS LICENSE license_lines)
  list(POP_FRONT license_lines license_name license_blank license_copyright license_blank)
  string(REGEX REPLACE "^Copyright \\(c\\) " "" PDSCOUT_COPYRIGHT "${license_copyright}")
  set(PDSCOUT_LICENSE_BODY)
  foreach(line IN LISTS license_lines)
    if(line STREQUAL "")
      set(line ".")
    endif()
    string(APPEND PDSCOUT_LICENSE_BODY " ${line}\n")
  endforeach()
  string(REGEX REPLACE "\n$" "" PDSCOUT_LICENSE_BODY "${PDSCOUT_LICENSE_BODY}")
  string(TIMESTAMP PDSCOUT_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(packaging/copyright.in packaging/copyright @ONLY)
  configure_file(packaging/changelog.in packaging/changelog @ONLY)
  set(CPACK_PDSCOUT_DEB_DOCS ${CMAKE_CURRENT_BINARY_DIR}/packaging)
  set(CPACK_PDSCOUT_DOCDIR ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/deb-docs.cmake)
endif()
include(CPack)
