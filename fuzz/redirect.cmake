# The x86 decoder and relocation over arbitrary bytes.
vx_add_fuzzer(NAME x86_decoder_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/redirect/x86_decoder_fuzzer.cpp
              LIBS vx_x86)
