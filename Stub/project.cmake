# Project loading pieces of the shell that are portable: locator search, integrity checksum,
# settings and the movie header reader.
add_library(vx_project STATIC
  ${CMAKE_CURRENT_LIST_DIR}/app_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flash_header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/integrity_checksum.cpp
  ${CMAKE_CURRENT_LIST_DIR}/locator.cpp)
target_include_directories(vx_project PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vx_project PUBLIC vx_archive ZLIB::ZLIB)
