# Pixel converters and the frame copy.
vx_add_test(NAME convert_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert/convert_test.cpp
            LIBS vx_convert)
vx_add_test(NAME frame_copy_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert/frame_copy_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/convert/guarded_buffer.cpp
            LIBS vx_frame_copy)
vx_add_test(NAME convert_tool_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert/convert_tool_test.cpp
            LIBS vx_vxa vx_video_encode)

# The converter speed figures on a real 32-bit processor: a plain program that prints
# them, built in the Windows tree only and run by hand under Wine (not a test).
if(WIN32)
  add_executable(convert_speed_win32 ${CMAKE_SOURCE_DIR}/bench/convert/convert_speed_win32.cpp)
  target_link_libraries(convert_speed_win32 PRIVATE vx_frame_copy)
endif()
