# The player's option parser on any option sources.
vx_add_fuzzer(NAME player_options_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/player/options_fuzzer.cpp
              LIBS vx_player_options)
# The string-table search of vxa attach on any bytes as an executable.
vx_add_fuzzer(NAME string_resource_fuzzer
              SOURCES ${CMAKE_CURRENT_LIST_DIR}/player/string_resource_fuzzer.cpp LIBS vx_vxa)
