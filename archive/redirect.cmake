# The x86 length decoder and instruction relocation (portable), and on Windows the
# code patching, the file storage handler and the file-function redirection.
add_library(vx_x86 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/x86_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x86_trampoline.cpp)
target_include_directories(vx_x86 PUBLIC ${CMAKE_SOURCE_DIR})

if(WIN32)
  add_library(vx_redirect STATIC ${CMAKE_CURRENT_LIST_DIR}/code_hook_win.cpp)
  target_link_libraries(vx_redirect PUBLIC vx_x86)
endif()
