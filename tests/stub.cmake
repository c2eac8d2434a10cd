# Tests of the shell's portable pieces: modes, project loading, settings state and the window
# arithmetic; and of the screensaver builder.
# Test movies: the writer, and the reading the stand-in Flash control does.
add_library(vx_test_movie STATIC
  ${CMAKE_CURRENT_LIST_DIR}/stub/standin_movie.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stub/test_movie.cpp)
target_include_directories(vx_test_movie PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vx_test_movie PUBLIC vx_project ZLIB::ZLIB)

vx_add_test(NAME stub_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/archive/fixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stub/project_loader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stub/saver_mode_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stub/standin_movie_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stub/stub_globals_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stub/window_geometry_test.cpp
  LIBS vx_project vx_flarebox_tool vx_test_movie)

vx_add_test(NAME flarebox_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/archive/fixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stub/flarebox_test.cpp
  LIBS vx_flarebox_tool vx_test_movie)

vx_add_test(NAME fscommand_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/stub/fscommand_bridge_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stub/fscommand_colour_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stub/str_tools_test.cpp
  LIBS vx_fscommand)
