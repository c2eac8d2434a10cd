# Playback runtime: reader, clock, sound tracks, playback core and decode workers, run
# natively with a fake clock and a fake sound device.
add_library(vx_playback_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/runtime/fake_sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime/playback_test_movie.cpp)
target_link_libraries(vx_playback_test_support PUBLIC vx_playback vx_video_encode vx_audio_encode
                      GTest::gtest)

# The native tests use POSIX file descriptors for the caller's-handle cases.
if(WIN32)
  return()
endif()

vx_add_test(NAME movie_source_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/runtime/movie_source_test.cpp
  LIBS vx_playback_test_support)

vx_add_test(NAME movie_playback_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/runtime/movie_playback_test.cpp
  LIBS vx_playback_test_support)

vx_add_test(NAME vxa_play_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/runtime/vxa_play_test.cpp
  LIBS vx_vxa vx_playback_test_support)

vx_add_test(NAME sound_track_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/runtime/sound_track_test.cpp
  LIBS vx_playback_test_support)
