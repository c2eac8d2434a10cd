# The player's option parser, playback-size rules and help text, and vxa options.
vx_add_test(NAME player_options_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/player/options_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/player/playback_size_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/player/help_text_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/player/options_tool_test.cpp
            LIBS vx_vxa)
