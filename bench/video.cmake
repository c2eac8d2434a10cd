vx_add_benchmark(NAME video_decode_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/video/video_decode_bench.cpp
                 LIBS vx_video vx_video_encode)
