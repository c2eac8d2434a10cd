#Copy of decoded pictures into caller buffers.
add_library(vx_frame_copy STATIC ${CMAKE_CURRENT_LIST_DIR} / frame_copy.cpp)
    target_link_libraries(vx_frame_copy PUBLIC vx_convert vx_frames)
