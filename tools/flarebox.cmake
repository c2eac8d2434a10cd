# The screensaver builder; its commands live in a library the tests call directly.
add_library(vx_flarebox_tool STATIC
  ${CMAKE_CURRENT_LIST_DIR}/flarebox/screensaver_image.cpp)
target_link_libraries(vx_flarebox_tool PUBLIC vx_project vx_infs_tool vx_archive vx_codepage)
