# The player's option parser on any option sources.
vx_add_fuzzer(NAME player_options_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/player/options_fuzzer.cpp
              LIBS vx_player_options)
