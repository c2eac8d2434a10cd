# Playback figures: fast playback with one and two decode workers, and the processor
# use of playing at the movie's own speed (a program that prints them).
add_executable(playback_bench ${CMAKE_CURRENT_LIST_DIR}/runtime/playback_bench.cpp)
target_link_libraries(playback_bench PRIVATE vx_playback vx_video_encode vx_audio_encode)
