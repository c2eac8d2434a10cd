# Audio packets of any bytes, for every rate class, channel count and variant.
vx_add_fuzzer(NAME audio_packet_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio/audio_packet_fuzzer.cpp
  LIBS vx_audio)
