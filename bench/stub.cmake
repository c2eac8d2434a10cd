# Start-up of a screensaver up to the movie: search, checksum, settings and movie header. Uses
# the test movie writer, so it is built only with the tests.
if(TARGET vx_test_movie)
  vx_add_benchmark(NAME saver_load_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/stub/saver_load_bench.cpp
    LIBS vx_flarebox_tool vx_test_movie)
endif()
