# Archives of any bytes (seeds: small packed archives in formats 0, 1 and 10), and movie heads
# and settings files of any bytes.
vx_add_fuzzer(NAME archive_reader_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/archive/archive_reader_fuzzer.cpp
  LIBS vx_archive)
vx_add_fuzzer(NAME movie_header_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/archive/movie_header_fuzzer.cpp
  LIBS vx_project)
