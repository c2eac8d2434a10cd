# The display buffer: its portable rules natively; under Wine the styles that must draw
# (DIB section, primary surface, system-memory surface), the overlay and video-memory
# styles that Wine's GDI renderer (set by wine-run) refuses, and a display-mode change and a
# lost surface in a virtual desktop.
if(NOT WIN32)
  vx_add_test(NAME display_pieces_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/display/display_pieces_test.cpp
    LIBS vx_display)
  return()
endif()

add_executable(display_probe ${CMAKE_CURRENT_LIST_DIR}/display/display_probe.cpp)
target_link_libraries(display_probe PRIVATE vx_display vx_frame_copy)
set(display_test ${CMAKE_CURRENT_LIST_DIR}/display/display_buffer_test.sh)
set(probe $<TARGET_FILE:display_probe>)
foreach(style 0 1 2 10)
  vx_add_screen_test(NAME display_draw_style${style} TIMEOUT 300 SCRIPT ${display_test}
                     ARGS ${probe} draw ${style})
endforeach()
vx_add_screen_test(NAME display_draw_stretched TIMEOUT 300 SCRIPT ${display_test}
                   ARGS ${probe} draw 2 --stretch 128 96)
foreach(style 3 4 5 6 7 8 9)
  vx_add_screen_test(NAME display_refuse_style${style} TIMEOUT 300 SCRIPT ${display_test}
                     ARGS ${probe} refuse ${style} "No capable blitting style available.")
endforeach()
vx_add_screen_test(NAME display_mode_change TIMEOUT 300 SCRIPT ${display_test}
                   ARGS ${probe} mode 2 640 480 32,24,16)
# The primary surface, lost to another program and restored when the focus comes back.
vx_add_screen_test(NAME display_lost_surface TIMEOUT 300 SCRIPT ${display_test} ARGS ${probe} lose 1)
