# The player's option string: sources, switches, file list, saver arguments, sizes, help.
add_library(vx_player_options STATIC
  ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_mode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/option_cancel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/option_number.cpp
  ${CMAKE_CURRENT_LIST_DIR}/option_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/option_switches.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parse_player_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playback_size.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screensaver_argument.cpp)
target_include_directories(vx_player_options PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vx_player_options PUBLIC vx_version)
