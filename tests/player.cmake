# The player's option parser, playback-size rules and help text, and vxa options.
vx_add_test(NAME player_options_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/player/options_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/player/playback_size_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/player/help_text_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/player/options_tool_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/player/attach_test.cpp
            LIBS vx_vxa)
# The player program's portable parts.
vx_add_test(NAME player_app_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/player/playback_texts_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/player/version_check_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/player/window_layout_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/player/playback_flow_test.cpp
            LIBS vx_player_app)
