# Audio encoder library, used by the movie tool and the tests.
add_library(vx_audio_encode STATIC
  ${CMAKE_CURRENT_LIST_DIR}/encode/audio_forward_transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/encode/audio_band_quantiser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/encode/audio_run_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/encode/audio_encoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/encode/audio_synth.cpp)
target_link_libraries(vx_audio_encode PUBLIC vx_audio vx_video_encode)

# Audio tracks of an encoded movie: WAV input cut into one packet per video frame.
add_library(vx_movie_audio STATIC
  ${CMAKE_CURRENT_LIST_DIR}/encode/wav_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/encode/movie_audio.cpp)
target_link_libraries(vx_movie_audio PUBLIC vx_audio_encode vx_container)

# The movie tool's frame reading, audio track decoding and WAV output.
add_library(vx_audio_track_wav STATIC
  ${CMAKE_CURRENT_LIST_DIR}/vxa/frame_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vxa/wav_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vxa/audio_track_decode.cpp)
target_link_libraries(vx_audio_track_wav PUBLIC vx_audio vx_container)
