# The display buffer: portable rules, and the DIB section and DirectDraw surfaces.
add_library(vx_display STATIC
  ${CMAKE_CURRENT_LIST_DIR}/blit_style_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_clear.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_mode_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stretch_kinds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/surface_format.cpp)
target_include_directories(vx_display PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vx_display PUBLIC vx_convert)
if(WIN32)
  target_sources(vx_display PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/display_buffer_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_dib_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_directdraw_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_mode_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/software_cursor_win32.cpp)
  target_link_libraries(vx_display PUBLIC vx_system_library gdi32 user32)
endif()
