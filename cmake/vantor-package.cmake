# The Debian packages as CPack components: `slambo` (the game, and every
# install rule that names no component) and `libvantor-dev` (the framework
# for door authors, see vantor-install.cmake). Included before install.cmake,
# whose include(CPack) reads these settings.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME slambo)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL slambo ${VANTOR_INSTALL_COMPONENT})
set(CPACK_COMPONENTS_GROUPING IGNORE)

set(CPACK_DEBIAN_SLAMBO_PACKAGE_NAME slambo)

set(CPACK_DEBIAN_LIBVANTOR-DEV_PACKAGE_NAME libvantor-dev)
set(CPACK_DEBIAN_LIBVANTOR-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBVANTOR-DEV_PACKAGE_DEPENDS "libstdc++-dev")
set(CPACK_COMPONENT_LIBVANTOR-DEV_DESCRIPTION
"Vantor door framework for BBS door games (development files)
 Vantor is the C++20 framework under the Super Slambo door: it reads and
 writes back nine kinds of BBS drop file (DOOR.SYS, DOOR32.SYS, PCBOARD.SYS,
 DORINFOx.DEF and more), talks ANSI colour to the caller over a serial line,
 a pty or a socket, mirrors the door on the sysop's terminal with a status
 line, hot keys and chat, keeps the caller's time limit, notices a dropped
 carrier and keeps a top-ten bulletin. Files shared by nodes are written
 under locks.
 .
 This package holds the static libraries, the headers, a CMake package
 (find_package(Vantor)), a pkg-config file (vantor), the door author's
 guide and two example doors.")
