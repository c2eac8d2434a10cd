# The frame copy under any geometry and flags; the YUV4MPEG2 reader of vxa convert.
vx_add_fuzzer(NAME frame_copy_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert/frame_copy_fuzzer.cpp
              LIBS vx_frame_copy)
vx_add_fuzzer(NAME y4m_reader_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert/y4m_reader_fuzzer.cpp
              LIBS vx_vxa)
