# Converter throughput and the partial frame copy.
vx_add_benchmark(NAME convert_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert/convert_bench.cpp
                 LIBS vx_frame_copy)
