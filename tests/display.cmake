# The display buffer: its portable rules natively.
if(NOT WIN32)
  vx_add_test(NAME display_pieces_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/display/display_pieces_test.cpp
    LIBS vx_display)
endif()
