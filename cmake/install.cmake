# Installation and the Debian package: the two programs, the door set-up
# script, their man pages, the shipped game files and a sample
# configuration, the copyright file and the Debian changelog.
#
# The release number is project()'s; the package's maintainer and release
# date are set here once and go into the control file, the changelog and
# the man pages alike. These rules are the install component slambo; the
# framework's package libvantor-dev (vantor-install.cmake for its files,
# vantor-package.cmake for the package) shares all of this with it.
set(SLAMBO_MAINTAINER "The SLAMBO developers <maintainers@users.noreply.c-seed-e6197212.example>"
    CACHE STRING "The package's maintainer, name and address")
set(SLAMBO_PACKAGE_RELEASE 1)
set(SLAMBO_PACKAGE_VERSION ${PROJECT_VERSION}-${SLAMBO_PACKAGE_RELEASE})
# The release's date, RFC 2822 for the changelog and as a day for the man
# pages (fixed, so that the package builds the same every time).
set(SLAMBO_RELEASE_DATE "Thu, 24 Dec 2026 09:00:00 +0000")
set(SLAMBO_RELEASE_DAY "2026-12-24")

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/slambo)
set(packaging ${CMAKE_CURRENT_BINARY_DIR}/packaging)

install(TARGETS slambo quipvt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/slambo-setup DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${SLAMBO_GAME_FILES}/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/slambo)

# Man pages and the changelog: filled in, then compressed as Debian wants
# (gzip -9n: the same bytes on every build).
set(compressed "")
foreach(page slambo quipvt slambo-setup)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/docs/man/${page}.1.in ${packaging}/${page}.1 @ONLY)
  list(APPEND compressed ${page}.1)
  install(FILES ${packaging}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog.in ${packaging}/changelog.Debian @ONLY)
list(APPEND compressed changelog.Debian)
set(compressed_outputs "")
foreach(file ${compressed})
  add_custom_command(OUTPUT ${packaging}/${file}.gz
    COMMAND gzip -9nc ${file} > ${file}.gz
    WORKING_DIRECTORY ${packaging}
    DEPENDS ${packaging}/${file}
    COMMENT "Compressing ${file}")
  list(APPEND compressed_outputs ${packaging}/${file}.gz)
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${compressed_outputs})
install(FILES ${packaging}/changelog.Debian.gz ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${doc_dir})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md DESTINATION ${doc_dir})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/data/rlogin.cfg DESTINATION ${doc_dir}/examples)
# The door server's systemd units (socket activation, one door per
# connection), written at install time with the install's own paths.
foreach(unit slambo-rlogin.socket slambo-rlogin@.service)
  install(CODE "
    file(READ \"${CMAKE_CURRENT_SOURCE_DIR}/packaging/${unit}.in\" unit_text)
    string(REPLACE \"@SLAMBO_PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" unit_text \"\${unit_text}\")
    file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/${unit}\" \"\${unit_text}\")
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/${unit}\")
  ")
endforeach()
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME slambo)

set(CPACK_PACKAGE_NAME "slambo")
set(CPACK_PACKAGE_VENDOR "The SLAMBO developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${SLAMBO_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SLAMBO_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${SLAMBO_PACKAGE_RELEASE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wrestling door game for BBSes, with the Vantor door framework")
# The long description, as lines of the control file (CPack indents them).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Super Slambo is a door: a BBS starts it for one caller, who signs on as a"
  "challenger, meets a computer wrestler and picks one of eighteen holds each"
  "turn until one side reaches 500 points and takes the champion's belt. The"
  "sysop watches on a terminal of their own, with a status line, hot keys and"
  "chat."
  ""
  "The door reads DOOR.SYS, DOOR32.SYS, PCBOARD.SYS, USERS.SYS, DORINFOx.DEF,"
  "CALLINFO.BBS, SFDOORS.DAT, CHAIN.TXT and USERINFO.DAT, plays over standard"
  "input and output, a serial line or an inherited socket, and writes the drop"
  "file back. The package also holds QUIPVT, the converter of the comment"
  "file, and slambo-setup, which makes a door folder."
  ""
  "The door also serves many BBSes as a door server over RLogin, one process"
  "per connection through the systemd socket unit slambo-rlogin.socket, with"
  "one league of champions across the BBSes.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# A BBS door is a communication program: it lives in /usr/bin, where the
# BBS's door entries name it, and so its section is not games (whose
# programs go in /usr/games).
set(CPACK_DEBIAN_PACKAGE_SECTION "comm")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# CMakeLists.txt includes CPack after the framework's package
# (cmake/vantor-package.cmake) has added its component.
