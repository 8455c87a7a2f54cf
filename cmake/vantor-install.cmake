# Vantor for door authors: the framework installed as a library of its own.
# `cmake --install` puts its public headers under include/vantor/, its
# libraries, a CMake package (find_package(Vantor) gives Vantor::vantor) and
# a pkg-config file (vantor.pc) beside the game. Everything here belongs to
# the install component libvantor-dev (the Debian package of that name).
#
# The two lists below are the only places that name the framework's pieces:
# the library targets a door links, and the headers a door may include. The
# headers keep their folders (core/core.h includes "platform/platform.h"),
# so the installed include directory is include/vantor, and the umbrella
# header made from the list, vantor/vantor.h, is reached through include/.

set(VANTOR_INSTALL_COMPONENT libvantor-dev)

# The framework's libraries, lowest first, each using only those before it
# (the platform layer, the drop files, the framework itself, the top-ten
# bulletin). A door links all of them through Vantor::vantor.
set(VANTOR_LIBRARY_TARGETS platform dropfiles vantor bulletin)

# The framework's public face: what a door calls and the types it sees.
# Headers private to a folder (platform-internal.h, line-layout.h) stay out.
set(VANTOR_PUBLIC_HEADERS
  platform/platform.h
  core/core.h
  console/console.h
  dropfiles/dropfiles.h
  bulletin/bulletin.h)

# The libraries go where the system's tools look: on Debian the multiarch
# folder (lib/x86_64-linux-gnu), whatever the prefix of the build was, so
# that the Debian package made from any build has them there.
set(VANTOR_LIBDIR ${CMAKE_INSTALL_LIBDIR})
if(CMAKE_LIBRARY_ARCHITECTURE AND VANTOR_LIBDIR STREQUAL "lib" AND EXISTS /etc/debian_version)
  set(VANTOR_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
set(VANTOR_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/vantor)
set(VANTOR_CMAKE_DIR ${VANTOR_LIBDIR}/cmake/Vantor)

# The one target a door links, exported as Vantor::vantor: every library of
# the framework, its installed include directories and C++20. The libraries
# themselves are exported under their own names (Vantor::platform, ...; a
# library target named vantor as Vantor::framework).
add_library(vantor_door_kit INTERFACE)
set_target_properties(vantor_door_kit PROPERTIES EXPORT_NAME vantor)
target_link_libraries(vantor_door_kit INTERFACE ${VANTOR_LIBRARY_TARGETS})
target_compile_features(vantor_door_kit INTERFACE cxx_std_20)
target_include_directories(vantor_door_kit INTERFACE
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
  $<INSTALL_INTERFACE:${VANTOR_INCLUDE_DIR}>)
if(TARGET vantor)
  set_target_properties(vantor PROPERTIES EXPORT_NAME framework)
endif()

# Installed archives carry the framework's name (libvantor-platform.a, not a
# libplatform.a among the system's libraries); the source tree's include
# directory is for builds in this tree only.
foreach(target ${VANTOR_LIBRARY_TARGETS})
  if(NOT target STREQUAL "vantor")
    set_target_properties(${target} PROPERTIES OUTPUT_NAME vantor-${target})
  endif()
  get_target_property(directories ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(directories)
    set(build_directories "")
    foreach(directory ${directories})
      if(directory MATCHES "^\\$<")
        list(APPEND build_directories "${directory}")
      else()
        list(APPEND build_directories "$<BUILD_INTERFACE:${directory}>")
      endif()
    endforeach()
    set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${build_directories}")
  endif()
endforeach()

# The umbrella header: one include for a door, made from the list above.
set(vantor_umbrella ${CMAKE_CURRENT_BINARY_DIR}/vantor-include/vantor/vantor.h)
set(umbrella_text "// Vantor, the door framework: every procedure and record a door uses.\n")
string(APPEND umbrella_text "// Made by the build from the framework's list of public headers.\n")
string(APPEND umbrella_text "#pragma once\n\n")
foreach(header ${VANTOR_PUBLIC_HEADERS})
  string(APPEND umbrella_text "#include \"${header}\"\n")
endforeach()
file(CONFIGURE OUTPUT ${vantor_umbrella} CONTENT "${umbrella_text}")

install(TARGETS vantor_door_kit ${VANTOR_LIBRARY_TARGETS} EXPORT VantorTargets
        ARCHIVE DESTINATION ${VANTOR_LIBDIR} COMPONENT ${VANTOR_INSTALL_COMPONENT}
        LIBRARY DESTINATION ${VANTOR_LIBDIR} COMPONENT ${VANTOR_INSTALL_COMPONENT})
# CMake strips programs but not archives: an install with stripping (the
# Debian package) takes the debugging sections out of them as Debian does.
set(vantor_archives "")
foreach(target ${VANTOR_LIBRARY_TARGETS})
  list(APPEND vantor_archives "\${CMAKE_INSTALL_PREFIX}/${VANTOR_LIBDIR}/$<TARGET_FILE_NAME:${target}>")
endforeach()
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(archive ${vantor_archives})
      execute_process(COMMAND ${CMAKE_STRIP} --strip-debug --remove-section=.comment
                              --remove-section=.note --enable-deterministic-archives
                              \$ENV{DESTDIR}\${archive} COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
" COMPONENT ${VANTOR_INSTALL_COMPONENT})
foreach(header ${VANTOR_PUBLIC_HEADERS})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/${header}
          DESTINATION ${VANTOR_INCLUDE_DIR}/${folder} COMPONENT ${VANTOR_INSTALL_COMPONENT})
endforeach()
install(FILES ${vantor_umbrella}
        DESTINATION ${VANTOR_INCLUDE_DIR} COMPONENT ${VANTOR_INSTALL_COMPONENT})

# The CMake package: Vantor::vantor and the libraries behind it, relocatable.
include(CMakePackageConfigHelpers)
install(EXPORT VantorTargets NAMESPACE Vantor:: FILE VantorTargets.cmake
        DESTINATION ${VANTOR_CMAKE_DIR} COMPONENT ${VANTOR_INSTALL_COMPONENT})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VantorConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/VantorConfig.cmake INSTALL_DESTINATION ${VANTOR_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VantorConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VantorConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/VantorConfigVersion.cmake
        DESTINATION ${VANTOR_CMAKE_DIR} COMPONENT ${VANTOR_INSTALL_COMPONENT})

# The pkg-config file. Its prefix is the one given at install time
# (`cmake --install --prefix`, or /usr for the Debian package), so it is
# written by the install step itself. The libraries form a tree, so they are
# named highest first, each before those it uses.
set(vantor_pc_libs "")
foreach(target ${VANTOR_LIBRARY_TARGETS})
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  string(PREPEND vantor_pc_libs "-l${name} ")
endforeach()
string(STRIP "${vantor_pc_libs}" vantor_pc_libs)
set(VANTOR_PC_LIBS "${vantor_pc_libs}")
set(VANTOR_PREFIX "@VANTOR_PREFIX@")  # left for the install step to fill
configure_file(${CMAKE_CURRENT_LIST_DIR}/vantor.pc.in ${CMAKE_CURRENT_BINARY_DIR}/vantor.pc.in @ONLY)
install(CODE "
  set(pc_file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VANTOR_LIBDIR}/pkgconfig/vantor.pc\")
  message(STATUS \"Installing: \${pc_file}\")
  file(READ \"${CMAKE_CURRENT_BINARY_DIR}/vantor.pc.in\" pc_text)
  string(REPLACE \"@VANTOR_PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" pc_text \"\${pc_text}\")
  file(WRITE \"\${pc_file}\" \"\${pc_text}\")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${pc_file}\")
" COMPONENT ${VANTOR_INSTALL_COMPONENT})

# The door author's guide and the two example doors, as documentation.
set(VANTOR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${VANTOR_INSTALL_COMPONENT})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/docs/door-authors-guide.md
        DESTINATION ${VANTOR_DOC_DIR} COMPONENT ${VANTOR_INSTALL_COMPONENT})
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/examples/
        DESTINATION ${VANTOR_DOC_DIR}/examples COMPONENT ${VANTOR_INSTALL_COMPONENT})
