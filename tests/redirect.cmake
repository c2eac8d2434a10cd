# Tests of the instruction decoder (everywhere) and of patching and redirection (Windows).
vx_add_test(NAME x86_decoder_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/redirect/x86_decoder_test.cpp
            LIBS vx_x86)
vx_add_test(NAME x86_trampoline_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/redirect/x86_trampoline_test.cpp LIBS vx_x86)

if(WIN32)
  vx_add_test(NAME code_hook_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/redirect/code_hook_test.cpp
              LIBS vx_redirect)
endif()
