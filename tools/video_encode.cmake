# Writers for the movie container and the video bitstream, shared by the tests, the
# tools and the encoder.
add_library(vx_video_encode STATIC
  ${CMAKE_SOURCE_DIR}/tools/encode/movie_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/movie_file_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/bit_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/tree_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/tree_choice.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/coefficient_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/plane_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/video_frame_writer.cpp)
target_include_directories(vx_video_encode PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vx_video_encode PUBLIC vx_container vx_video)

# The video encoder: block choices by rate and distortion, rate control, key frames.
add_library(vx_video_encoder STATIC
  ${CMAKE_SOURCE_DIR}/tools/encode/forward_dct.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/block_modes.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/run_trial.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/residue_trial.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/motion_search.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/plane_encoder.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/frame_encoder.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/rate_control.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/scene_cut.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/encoder_preset.cpp
  ${CMAKE_SOURCE_DIR}/tools/encode/movie_encoder.cpp)
target_link_libraries(vx_video_encoder PUBLIC vx_video_encode)
