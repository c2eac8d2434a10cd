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
set(display_test ${CMAKE_CURRENT_LIST_DIR}/display/display_buffer_test.sh
                 ${CMAKE_SOURCE_DIR}/scripts/wine-run ${VX_WINE_PREFIX} $<TARGET_FILE:display_probe>)
set(display_tests)
foreach(style 0 1 2 10)
  add_test(NAME display_draw_style${style} COMMAND ${display_test} draw ${style})
  list(APPEND display_tests display_draw_style${style})
endforeach()
add_test(NAME display_draw_stretched COMMAND ${display_test} draw 2 --stretch 128 96)
foreach(style 3 4 5 6 7 8 9)
  add_test(NAME display_refuse_style${style}
           COMMAND ${display_test} refuse ${style} "No capable blitting style available.")
  list(APPEND display_tests display_refuse_style${style})
endforeach()
add_test(NAME display_mode_change COMMAND ${display_test} mode 2 640 480 32,24,16)
# The primary surface, lost to another program and restored when the focus comes back.
add_test(NAME display_lost_surface COMMAND ${display_test} lose 1)
list(APPEND display_tests display_draw_stretched display_mode_change display_lost_surface)
# Alone: screenshots and the screen's mode must not be disturbed by other tests.
set_tests_properties(${display_tests} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300 RUN_SERIAL TRUE)
