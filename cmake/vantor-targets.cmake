# Vantor's pieces as a door sees them, in the tree and once installed
# (vantor-install.cmake installs what is named here).
#
# The two lists below are the only places that name the framework's pieces:
# the library targets a door links, and the headers a door may include. All
# headers are reached as <vantor/NAME.h> from one include root: in the tree
# each library's include/ folder, once installed include/ itself.

# The framework's libraries, lowest first, each using only those before it
# (the platform layer, the drop files, the framework itself, the top-ten
# bulletin). A door links all of them through Vantor::vantor.
set(VANTOR_LIBRARY_TARGETS platform dropfiles vantor bulletin)

# The framework's public face: what a door calls and the types it sees.
# Headers private to a folder (platform-internal.h, line-layout.h) stay out.
set(VANTOR_PUBLIC_HEADERS
  platform/include/vantor/platform.h
  dropfiles/include/vantor/dropfiles.h
  core/include/vantor/core.h
  console/include/vantor/console.h
  bulletin/include/vantor/bulletin.h)
# The test forms: installed beside the others for a door's tests, never
# included by the umbrella header.
set(VANTOR_TEST_HEADERS
  platform/include/vantor/platform-testing.h
  console/include/vantor/testing.h)

# The one target a door links, Vantor::vantor: every library of the
# framework, the umbrella header's folder and C++20. The libraries are
# exported under their own names (Vantor::platform, ...; the library target
# named vantor as Vantor::framework).
add_library(vantor_door_kit INTERFACE)
add_library(Vantor::vantor ALIAS vantor_door_kit)
set_target_properties(vantor_door_kit PROPERTIES EXPORT_NAME vantor)
set_target_properties(vantor PROPERTIES EXPORT_NAME framework)
target_link_libraries(vantor_door_kit INTERFACE ${VANTOR_LIBRARY_TARGETS})
target_compile_features(vantor_door_kit INTERFACE cxx_std_20)

# Installed archives carry the framework's name (libvantor-platform.a, not a
# libplatform.a among the system's libraries); installed headers are found
# under the one include directory.
foreach(target ${VANTOR_LIBRARY_TARGETS})
  if(NOT target STREQUAL "vantor")
    set_target_properties(${target} PROPERTIES OUTPUT_NAME vantor-${target})
  endif()
  target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()

# The umbrella header: one include for a door, made from the list above.
set(VANTOR_UMBRELLA_ROOT ${CMAKE_CURRENT_BINARY_DIR}/vantor-include)
set(VANTOR_UMBRELLA ${VANTOR_UMBRELLA_ROOT}/vantor/vantor.h)
set(umbrella_text "// Vantor, the door framework: every procedure and record a door uses, in\n")
string(APPEND umbrella_text "// namespace vantor. A door's tests add <vantor/testing.h>.\n")
string(APPEND umbrella_text "// Made by the build from the framework's list of public headers.\n")
string(APPEND umbrella_text "#pragma once\n\n")
foreach(header ${VANTOR_PUBLIC_HEADERS})
  get_filename_component(name ${header} NAME)
  string(APPEND umbrella_text "#include <vantor/${name}>\n")
endforeach()
file(CONFIGURE OUTPUT ${VANTOR_UMBRELLA} CONTENT "${umbrella_text}")
target_include_directories(vantor_door_kit INTERFACE
  $<BUILD_INTERFACE:${VANTOR_UMBRELLA_ROOT}>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
