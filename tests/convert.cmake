# Pixel converters and the frame copy.
vx_add_test(NAME convert_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert/convert_test.cpp
            LIBS vx_convert)
