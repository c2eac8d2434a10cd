# The project's one version, read from VERSION at the top of the tree ("1.9c"): the player
# shows and compares it, the tools print it with --version (with the git description added
# when the tree is a git work tree), and the Windows programs carry it in their version
# resource.
file(STRINGS ${CMAKE_SOURCE_DIR}/VERSION VX_VERSION LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/VERSION)
# A version resource wants four numbers: MAJOR.MINOR and the letter counted from a = 1, so
# "1.9c" is 1.9.3.0 (and "2.0" is 2.0.0.0).
if(NOT VX_VERSION MATCHES "^([0-9]+)\\.([0-9]+)([a-z]?)$")
  message(FATAL_ERROR "VERSION holds '${VX_VERSION}', not MAJOR.MINOR[letter]")
endif()
set(letter_number 0)
if(CMAKE_MATCH_3)
  string(FIND "abcdefghijklmnopqrstuvwxyz" ${CMAKE_MATCH_3} letter_number)
  math(EXPR letter_number "${letter_number} + 1")
endif()
set(VX_VERSION_NUMBERS "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${letter_number},0")

set(VX_GENERATED ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/vx_version.h.in ${VX_GENERATED}/vx_version.h @ONLY)

# The text of --version is written at every build (rewritten only when it changed), so that
# it names the commit the programs were built from.
add_custom_target(vx_version_text
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DVERSION=${VX_VERSION}
          -DOUT=${VX_GENERATED}/version_text.cpp -P ${CMAKE_CURRENT_LIST_DIR}/WriteVersionText.cmake
  BYPRODUCTS ${VX_GENERATED}/version_text.cpp
  VERBATIM)
add_library(vx_version STATIC ${VX_GENERATED}/version_text.cpp)
add_dependencies(vx_version vx_version_text)
target_include_directories(vx_version PUBLIC ${CMAKE_SOURCE_DIR} ${VX_GENERATED})
