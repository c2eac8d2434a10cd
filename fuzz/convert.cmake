# The frame copy under any geometry and flags.
vx_add_fuzzer(NAME frame_copy_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert/frame_copy_fuzzer.cpp
              LIBS vx_frame_copy)
