# Playback runtime: the platform layer, the file reader and service threads, sound
# tracks and drivers, the playback core and the decode workers.
add_library(vx_playback STATIC
  ${CMAKE_CURRENT_LIST_DIR}/playback_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie_file_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_threads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_track.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_memory_drivers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_levels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie_open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie_frames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie_timing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie_sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie_statistics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie_copy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie_step.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decode_workers.cpp)
if(WIN32)
  target_sources(vx_playback PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/platform_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/time_source_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound_waveout_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound_dsound_win32.cpp)
  # System DLLs loaded at run time (DirectSound, DirectDraw, the password check).
  add_library(vx_system_library STATIC ${CMAKE_CURRENT_LIST_DIR}/system_library_win32.cpp)
  target_include_directories(vx_system_library PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(vx_playback PUBLIC winmm vx_system_library)
else()
  target_sources(vx_playback PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/platform_posix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/time_source_posix.cpp)
  find_package(Threads REQUIRED)
  target_link_libraries(vx_playback PUBLIC Threads::Threads)
endif()
target_link_libraries(vx_playback PUBLIC vx_container vx_video vx_audio vx_frame_copy)
