vx_add_test(NAME container_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/video/container_test.cpp
            LIBS vx_container vx_video_encode)
vx_add_test(NAME video_decoder_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/video/video_decoder_test.cpp
            LIBS vx_video vx_video_encode)
vx_add_test(NAME video_entropy_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/video/entropy_test.cpp
            LIBS vx_video vx_video_encode)
vx_add_test(NAME video_transform_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/video/transform_test.cpp
            LIBS vx_video vx_video_encode)
vx_add_test(NAME vxa_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/video/vxa_test.cpp
            LIBS vx_vxa vx_video_encode)
vx_add_test(NAME encoder_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/video/encoder_test.cpp
            LIBS vx_vxa vx_video_encoder)
vx_add_test(NAME encode_command_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/video/encode_command_test.cpp
            LIBS vx_vxa vx_audio_encode)
