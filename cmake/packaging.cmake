# Installation and the Debian package. Each program installs its binary, its manual page
# man/NAME.1 (gzip-compressed) and its bash completion completions/NAME.bash: a new program
# is one more name in RS422_PROGRAMS.
include(GNUInstallDirs)

set(RS422_PROGRAMS rs422test rs422sim rs422report)

set(RS422_PACKAGE_CONTACT "rs422test maintainers <rs422test@example.org>" CACHE STRING
    "Maintainer of the Debian package: a name and an email address")

find_program(RS422_GZIP gzip REQUIRED)
# gzip -9n: the best compression and no name or time stamp, as Debian's packages have them.
function(rs422_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${RS422_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()

set(RS422_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package)
install(TARGETS ${RS422_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(program ${RS422_PROGRAMS})
  rs422_gzip(${CMAKE_SOURCE_DIR}/man/${program}.1 ${RS422_PACKAGE_FILES}/${program}.1.gz)
  list(APPEND RS422_PACKAGE_OUTPUTS ${RS422_PACKAGE_FILES}/${program}.1.gz)
  install(FILES ${RS422_PACKAGE_FILES}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES completions/${program}.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME ${program})
endforeach()
# The helpers that each program's completion sources from beside it.
install(FILES completions/rs422_files.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The changelog of a native package; its first entry is this version's.
file(STRINGS packaging/changelog RS422_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT RS422_CHANGELOG_TOP MATCHES "^rs422test \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with no entry for version ${PROJECT_VERSION}")
endif()
rs422_gzip(${CMAKE_SOURCE_DIR}/packaging/changelog ${RS422_PACKAGE_FILES}/changelog.gz)
list(APPEND RS422_PACKAGE_OUTPUTS ${RS422_PACKAGE_FILES}/changelog.gz)

# The machine-readable (DEP-5) copyright file: packaging/copyright.in with the holder and the
# licence text of LICENSE, in the format's indentation (" ." for an empty line). A bundled
# file of another origin is one more Files paragraph there, after the one of `Files: *`, and
# its licence's paragraph where it is not MIT.
file(STRINGS LICENSE RS422_COPYRIGHT_LINE REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) " "" RS422_COPYRIGHT_HOLDER "${RS422_COPYRIGHT_LINE}")
file(READ LICENSE RS422_MIT_TEXT)
string(REGEX REPLACE "^.*\n(Permission )" "\\1" RS422_MIT_TEXT "${RS422_MIT_TEXT}")
string(STRIP "${RS422_MIT_TEXT}" RS422_MIT_TEXT)
string(REGEX REPLACE "\n\n" "\n.\n" RS422_MIT_TEXT "${RS422_MIT_TEXT}")
string(REPLACE "\n" "\n " RS422_MIT_TEXT " ${RS422_MIT_TEXT}")
configure_file(packaging/copyright.in ${RS422_PACKAGE_FILES}/copyright @ONLY)

add_custom_target(rs422_package_files ALL DEPENDS ${RS422_PACKAGE_OUTPUTS})
install(FILES README.md ${RS422_PACKAGE_FILES}/changelog.gz ${RS422_PACKAGE_FILES}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rs422test)
set(CPACK_PACKAGE_VENDOR "rs422test")
set(CPACK_PACKAGE_CONTACT "${RS422_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines of at most 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "One 80x25 text form sets the serial link and a command; the keyboard then\n\
drives the controller: one exchange at a time with the reply decoded, or up to\n\
30000 in a row with pass, fail and no-reply counts and a pass rate. Batch runs\n\
do the same from the shell. rs422sim, a simulated controller on a\n\
pseudo-terminal, comes with it, and rs422report, which turns exchange logs into\n\
one HTML report with plots.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_STRIP_FILES ON)
# The shared libraries the programs link, the ncursesw and tinfo runtime among them, are the
# package's dependencies: worked out by dpkg-shlibdeps where it is installed (CPack needs
# `file` for it too), else named here.
find_program(RS422_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(RS422_FILE_UTILITY file)
if(RS422_DPKG_SHLIBDEPS AND RS422_FILE_UTILITY)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 11), libncursesw6 (>= 6), libtinfo6 (>= 6)")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
include(CPack)
