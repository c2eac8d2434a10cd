# The portable pieces of the shell: locator search, integrity checksum, settings, the movie
# header reader, project loading, the mode and the window arithmetic.
add_library(vx_project STATIC
  ${CMAKE_CURRENT_LIST_DIR}/app_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flash_header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/integrity_checksum.cpp
  ${CMAKE_CURRENT_LIST_DIR}/locator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exit_url.cpp
  ${CMAKE_CURRENT_LIST_DIR}/project_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/saver_mode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stub_globals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_geometry.cpp)
target_include_directories(vx_project PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vx_project PUBLIC vx_archive ZLIB::ZLIB)
