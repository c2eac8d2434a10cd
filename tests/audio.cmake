# Audio decoder and encoder tests.
vx_add_test(NAME audio_decoder_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/audio/audio_layout_test.cpp
  LIBS vx_audio)
