# Audio packets of any bytes, for every rate class, channel count and variant; the seeds
# are encoder output (shape byte, packet, "\xFF\xFF", packet).
vx_add_fuzzer(NAME audio_packet_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio/audio_packet_fuzzer.cpp
  LIBS vx_audio)
