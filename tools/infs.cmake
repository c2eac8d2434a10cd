# The infs archive tool; its commands live in a library the tests call directly.
add_library(vx_infs_tool STATIC
  ${CMAKE_CURRENT_LIST_DIR}/infs/archive_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/infs/arguments.cpp
  ${CMAKE_CURRENT_LIST_DIR}/infs/cat_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/infs/command_help.cpp
  ${CMAKE_CURRENT_LIST_DIR}/infs/extract_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/infs/json_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/infs/list_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/infs/open_archive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/infs/pack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/infs/pack_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/infs/run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/infs/safe_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/infs/verify_command.cpp)
target_link_libraries(vx_infs_tool PUBLIC vx_project vx_archive vx_codepage vx_version)

add_executable(infs ${CMAKE_CURRENT_LIST_DIR}/infs/main.cpp)
if(WIN32)
  target_sources(infs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/infs/binary_output_win.cpp)
else()
  target_sources(infs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/infs/binary_output_posix.cpp)
endif()
target_link_libraries(infs PRIVATE vx_infs_tool)
vx_shipped_program(infs "Archive tool")
