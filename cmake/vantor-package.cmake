# The Debian packages as CPack components: `slambo`, the game (install.cmake
# and every install rule that names no component), and `libvantor-dev`, the
# framework for door authors (vantor-install.cmake). Included after
# install.cmake, whose settings (maintainer, version, release, copyright,
# changelog, lintian notes) both packages share, and before include(CPack).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL slambo ${VANTOR_INSTALL_COMPONENT})
set(CPACK_COMPONENTS_GROUPING IGNORE)

# Each package's description starts with its own summary line: the game's
# is install.cmake's summary and description; with the common summary left
# unset, CPack puts no other line in front of the framework's.
set(CPACK_DEBIAN_SLAMBO_PACKAGE_NAME slambo)
set(CPACK_DEBIAN_SLAMBO_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)

# libvantor-dev: static libraries made by this compiler, so a door needs its
# C++ library's headers to use them.
set(vantor_stdcxx_dev "libstdc++-dev")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  string(REGEX MATCH "^[0-9]+" gcc_major ${CMAKE_CXX_COMPILER_VERSION})
  set(vantor_stdcxx_dev "libstdc++-${gcc_major}-dev | libstdc++-dev")
endif()
set(CPACK_DEBIAN_LIBVANTOR-DEV_PACKAGE_NAME libvantor-dev)
set(CPACK_DEBIAN_LIBVANTOR-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBVANTOR-DEV_PACKAGE_DEPENDS "${vantor_stdcxx_dev}")
string(JOIN "\n" CPACK_DEBIAN_LIBVANTOR-DEV_DESCRIPTION
  "door framework for BBS door games in C++20 (development files)"
  "Vantor is the framework under the Super Slambo door: it reads and writes"
  "back nine kinds of BBS drop file (DOOR.SYS, DOOR32.SYS, PCBOARD.SYS,"
  "DORINFOx.DEF and more), talks ANSI colour to the caller over a serial"
  "line, a pty or a socket, mirrors the door on the sysop's terminal with a"
  "status line, hot keys and chat, keeps the caller's time limit, notices a"
  "dropped carrier and keeps a top-ten bulletin. Files shared by nodes are"
  "written under locks."
  ""
  "This package holds the static libraries, the headers, a CMake package"
  "(find_package(Vantor)), a pkg-config file (vantor), the door author's"
  "guide and two example doors.")

# The source's copyright and changelog, which every package built from it
# carries, and those of the game's lintian notes that speak of the whole
# package (not of one of its files), under the framework's package name.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright ${packaging}/changelog.Debian.gz
        DESTINATION ${VANTOR_DOC_DIR} COMPONENT ${VANTOR_INSTALL_COMPONENT})
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/lintian-overrides game_overrides REGEX "^slambo: [^[]*$")
set(overrides "# The game's notes that hold for every package of this tree.\n")
foreach(line ${game_overrides})
  string(REGEX REPLACE "^slambo:" "libvantor-dev:" line "${line}")
  string(APPEND overrides "${line}\n")
endforeach()
file(CONFIGURE OUTPUT ${packaging}/libvantor-dev.lintian-overrides CONTENT "${overrides}")
install(FILES ${packaging}/libvantor-dev.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME libvantor-dev
        COMPONENT ${VANTOR_INSTALL_COMPONENT})
