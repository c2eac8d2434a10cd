# Tests of the instruction decoder and the path tests (everywhere), and of patching,
# the file storage handler and the redirection (Windows, under Wine).
vx_add_test(NAME x86_decoder_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/redirect/x86_decoder_test.cpp
            LIBS vx_x86)
vx_add_test(NAME x86_trampoline_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/redirect/x86_trampoline_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/redirect/x86_live_patch_test.cpp
            LIBS vx_x86)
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

# The ReadFile-against-stream figures: a plain program that prints them, built in the
# Windows tree only and run by hand under Wine (not a test).
if(WIN32)
  add_executable(served_read_bench ${CMAKE_SOURCE_DIR}/bench/redirect/served_read_bench.cpp)
  target_link_libraries(served_read_bench PRIVATE vx_redirect)
endif()
