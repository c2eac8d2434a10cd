# The screensaver builder; its commands live in a library the tests call directly.
add_library(vx_flarebox_tool STATIC
  ${CMAKE_CURRENT_LIST_DIR}/flarebox/build_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flarebox/project_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flarebox/project_id.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flarebox/run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flarebox/screensaver_image.cpp)
target_link_libraries(vx_flarebox_tool PUBLIC vx_project vx_infs_tool vx_archive vx_codepage
                                              vx_version)

add_executable(flarebox ${CMAKE_CURRENT_LIST_DIR}/flarebox/main.cpp)
if(WIN32)
  target_sources(flarebox PRIVATE ${CMAKE_CURRENT_LIST_DIR}/flarebox/program_folder_win.cpp)
else()
  target_sources(flarebox PRIVATE ${CMAKE_CURRENT_LIST_DIR}/flarebox/program_folder_posix.cpp)
endif()
target_link_libraries(flarebox PRIVATE vx_flarebox_tool)
vx_shipped_program(flarebox "Screensaver builder")
