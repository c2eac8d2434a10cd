# Audio decoding speed.
vx_add_benchmark(NAME audio_decode_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio/audio_decode_bench.cpp
  LIBS vx_audio_encode)
