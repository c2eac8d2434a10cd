# Audio decoder: frame layout, transforms, frame decoding and the packet walk.
add_library(vx_audio STATIC
  ${CMAKE_CURRENT_LIST_DIR}/audio_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_fft.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_coefficients.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_packet.cpp)
target_link_libraries(vx_audio PUBLIC vx_bitreader)
# The decoder never reads errno, so the rounding of samples can stay inline.
target_compile_options(vx_audio PRIVATE -fno-math-errno)
