# Movie container: byte sources, header and index checks, frame location, packet walk.
add_library(vx_container STATIC
  ${CMAKE_CURRENT_LIST_DIR}/byte_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/container.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_walker.cpp)
target_include_directories(vx_container PUBLIC ${CMAKE_SOURCE_DIR})
