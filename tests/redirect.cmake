# Tests of the instruction decoder and the path tests (everywhere), and of patching,
# the file storage handler and the redirection (Windows, under Wine).
vx_add_test(NAME x86_decoder_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/redirect/x86_decoder_test.cpp
            LIBS vx_x86)
vx_add_test(NAME x86_trampoline_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/redirect/x86_trampoline_test.cpp LIBS vx_x86)
vx_add_test(NAME shadow_paths_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/redirect/shadow_paths_test.cpp
            LIBS vx_redirect)

if(WIN32)
  vx_add_test(NAME code_hook_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/redirect/code_hook_test.cpp
              LIBS vx_redirect)
  vx_add_test(NAME file_redirection_test
              SOURCES ${CMAKE_CURRENT_LIST_DIR}/redirect/file_redirection_test.cpp
                      ${CMAKE_CURRENT_LIST_DIR}/archive/fixtures.cpp
              LIBS vx_redirect)
endif()
