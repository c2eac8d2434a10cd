# Tests of the archive reader, its streams and compression formats, and the project loading.
vx_add_test(NAME archive_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/archive/compression_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/archive/extract_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/archive/fixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/archive/large_archive_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/archive/md5_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/archive/reader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/archive/selective_stream_test.cpp
  LIBS vx_archive)
vx_add_test(NAME archive_unregistered_format_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/archive/fixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/archive/unregistered_format_test.cpp
  LIBS vx_archive)
vx_add_test(NAME project_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/archive/app_settings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/archive/fixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/archive/flash_header_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/archive/locator_test.cpp
  LIBS vx_project)
vx_add_test(NAME infs_tool_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/archive/fixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/archive/infs_tool_test.cpp
  LIBS vx_infs_tool)
vx_add_test(NAME infs_project_key_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/archive/fixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/archive/infs_project_key_test.cpp
  LIBS vx_infs_tool)
