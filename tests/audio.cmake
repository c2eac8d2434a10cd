# Audio decoder and encoder tests.
add_library(vx_audio_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/audio/audio_reference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio/audio_test_frames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio/audio_test_movie.cpp)
target_link_libraries(vx_audio_test_support PUBLIC vx_audio_encode)

vx_add_test(NAME audio_decoder_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/audio/audio_layout_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/audio/audio_decoder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/audio/audio_packet_test.cpp
  LIBS vx_audio_test_support)

vx_add_test(NAME audio_codec_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio/audio_codec_test.cpp
  LIBS vx_audio_encode)

vx_add_test(NAME audio_track_wav_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio/audio_track_wav_test.cpp
  LIBS vx_audio_track_wav vx_audio_test_support)

vx_add_test(NAME vxa_decode_wav_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio/vxa_decode_wav_test.cpp
  LIBS vx_vxa vx_audio_test_support)
