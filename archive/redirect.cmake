# The x86 length decoder and instruction relocation, and the shadow-directory path
# tests (portable); on Windows the code patching, the file storage handler and the
# redirection of the file functions into it.
add_library(vx_x86 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/x86_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x86_live_patch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x86_trampoline.cpp)
target_include_directories(vx_x86 PUBLIC ${CMAKE_SOURCE_DIR})

add_library(vx_redirect STATIC ${CMAKE_CURRENT_LIST_DIR}/shadow_paths.cpp)
target_include_directories(vx_redirect PUBLIC ${CMAKE_SOURCE_DIR})
if(WIN32)
  target_sources(vx_redirect PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/code_hook_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/suspended_threads_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_redirection_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_storage_handler_win.cpp)
  target_link_libraries(vx_redirect PUBLIC vx_x86 vx_archive)
endif()
