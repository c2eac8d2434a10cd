# Playback runtime: reader, clock, sound tracks, playback core and decode workers, run
# natively with a fake clock and a fake sound device.
add_library(vx_playback_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/runtime/fake_sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime/playback_test_movie.cpp)
target_link_libraries(vx_playback_test_support PUBLIC vx_playback vx_video_encode vx_audio_encode
                      GTest::gtest)

# Under Wine: both Windows drivers play a movie's sound into ALSA's capture, through vxa play
# and through the player, which must match the track as decoded. The native tests below use
# POSIX file descriptors.
if(WIN32)
  add_executable(write_sound_movie ${CMAKE_CURRENT_LIST_DIR}/runtime/write_sound_movie.cpp)
  target_link_libraries(write_sound_movie PRIVATE vx_playback_test_support)
  set(capture_test ${CMAKE_CURRENT_LIST_DIR}/runtime/sound_capture_test.sh
                   ${CMAKE_SOURCE_DIR}/scripts/wine-run ${VX_WINE_PREFIX}
                   $<TARGET_FILE:write_sound_movie> $<TARGET_FILE:vxa>)
  set(capture_tests)
  foreach(device waveout dsound)
    add_test(NAME sound_capture_${device} COMMAND ${capture_test} ${device})
    # The same movie played by the player in its window.
    add_test(NAME sound_capture_player_${device}
             COMMAND ${capture_test} ${device} --player $<TARGET_FILE:vexaplay>)
    list(APPEND capture_tests sound_capture_${device} sound_capture_player_${device})
  endforeach()
  # Alone, like the harness's tone tests: the sound mixer must not be starved by other
  # tests inside the slow emulated machine, where three Wine programs take minutes.
  set_tests_properties(${capture_tests} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 900
                                                   RUN_SERIAL TRUE)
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
