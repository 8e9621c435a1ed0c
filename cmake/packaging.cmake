# Installation and the Debian package of rs422test, rs422sim and rs422report.
include(GNUInstallDirs)

install(TARGETS rs422test rs422sim rs422report RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/rs422test.1 man/rs422sim.1 man/rs422report.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
foreach(program rs422test rs422sim rs422report)
  install(FILES completions/${program}.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME ${program})
endforeach()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(RS422_PACKAGE_CONTACT "rs422test maintainers" CACHE STRING
    "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rs422test)
set(CPACK_PACKAGE_VENDOR "rs422test")
set(CPACK_PACKAGE_CONTACT "${RS422_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "One 80x25 text form sets the serial link and a command; the keyboard then drives the\n\
controller: one exchange at a time with the reply decoded, or up to 30000 in a row with pass,\n\
fail and no-reply counts and a pass rate. rs422sim, a simulated controller on a\n\
pseudo-terminal, comes with it, and rs422report, which turns exchange logs into one HTML\n\
report with plots.")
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
