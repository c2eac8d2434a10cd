vx_add_test(NAME container_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/video/container_test.cpp
            LIBS vx_container vx_video_encode)
