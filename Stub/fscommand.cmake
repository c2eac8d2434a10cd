# The portable half of the FSCommand bridge: command routing, argument fields, colours.
add_library(vx_fscommand STATIC
  ${CMAKE_CURRENT_LIST_DIR}/fscommand_bridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fscommand_colour.cpp)
target_include_directories(vx_fscommand PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vx_fscommand PUBLIC vx_project vx_strtools)
