# Pixel converters and the frame copy.
vx_add_test(NAME convert_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert/convert_test.cpp
            LIBS vx_convert)
vx_add_test(NAME frame_copy_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert/frame_copy_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/convert/guarded_buffer.cpp
            LIBS vx_frame_copy)
vx_add_test(NAME convert_tool_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert/convert_tool_test.cpp
            LIBS vx_vxa vx_video_encode)
