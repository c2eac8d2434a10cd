# Speed of the archive reader, MD5, the integrity checksum and the locator search.
vx_add_benchmark(NAME archive_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/archive/archive_bench.cpp
  LIBS vx_project vx_archive ZLIB::ZLIB)
