# The player program's portable parts: its texts, window layout, idle sleep and the course
# through the file list.
add_library(vx_player_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/idle_sleep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playback_flow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playback_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/closing_image_movie.cpp
  ${CMAKE_CURRENT_LIST_DIR}/version_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_layout.cpp)
target_include_directories(vx_player_app PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vx_player_app PUBLIC vx_player_options vx_playback)
