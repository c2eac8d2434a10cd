# Writers for the movie container and the video bitstream, shared by the tests, the
# tools and the encoder.
add_library(vx_video_encode STATIC
  ${CMAKE_SOURCE_DIR}/tools/encode/movie_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/bit_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/tree_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/coefficient_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/plane_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/video_frame_writer.cpp)
target_include_directories(vx_video_encode PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vx_video_encode PUBLIC vx_container vx_video)
