# vxa: movie information, block statistics and decoding to YUV4MPEG2 and WAV. The
# subcommands form a library so that tests can run them.
add_library(vx_vxa STATIC
  ${CMAKE_CURRENT_LIST_DIR}/vxa/options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vxa/movie_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vxa/y4m_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vxa/info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vxa/stats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vxa/decode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vxa/decode_wav.cpp)
if(WIN32)
  target_sources(vx_vxa PRIVATE ${CMAKE_CURRENT_LIST_DIR}/vxa/terminal_win.cpp)
else()
  target_sources(vx_vxa PRIVATE ${CMAKE_CURRENT_LIST_DIR}/vxa/terminal_posix.cpp)
endif()
target_include_directories(vx_vxa PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vx_vxa PUBLIC vx_container vx_video vx_audio_track_wav)

add_executable(vxa ${CMAKE_CURRENT_LIST_DIR}/vxa/main.cpp)
target_link_libraries(vxa PRIVATE vx_vxa)
vx_shipped_program(vxa "Movie tool")

# Pictures through the player's frame copy: vxa convert and vxa decode --png.
target_sources(vx_vxa PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/vxa/convert_y4m_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vxa/convert_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vxa/convert_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vxa/convert_png_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vxa/convert_png_frames.cpp)
target_link_libraries(vx_vxa PUBLIC vx_frame_copy ZLIB::ZLIB)

# vxa encode: the encoder with its audio tracks, streaming into a movie file.
target_sources(vx_vxa PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/vxa/encode_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vxa/encode_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vxa/encode.cpp)
target_link_libraries(vx_vxa PUBLIC vx_video_encoder vx_movie_audio)
# vxa play: the player's runtime with a display in memory and the null or capture sound.
target_sources(vx_vxa PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/vxa/play.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vxa/play_summary.cpp)
if(WIN32)
  target_sources(vx_vxa PRIVATE ${CMAKE_CURRENT_LIST_DIR}/vxa/play_drivers_win.cpp)
else()
  target_sources(vx_vxa PRIVATE ${CMAKE_CURRENT_LIST_DIR}/vxa/play_drivers_posix.cpp)
endif()
target_link_libraries(vx_vxa PUBLIC vx_playback)
# vxa options: the player's option parser on a command line, as JSON.
target_sources(vx_vxa PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/vxa/json_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vxa/player_options_command.cpp)
target_link_libraries(vx_vxa PUBLIC vx_player_options)
# vxa attach: a player that carries its own movie.
target_sources(vx_vxa PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/vxa/pe_string_resource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vxa/attach.cpp)
