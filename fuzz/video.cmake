vx_add_fuzzer(NAME video_frame_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/video/video_frame_fuzzer.cpp
              LIBS vx_video)
# Seeds: small movies of every version made by the writers.
vx_add_fuzzer(NAME movie_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/video/movie_fuzzer.cpp
              LIBS vx_vxa)
