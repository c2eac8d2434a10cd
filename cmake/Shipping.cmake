# What the programs handed to users get. In every tree they land together in bin/. On Windows
# each carries a version resource (the file's properties show it). With VX_SHIP (the
# win32-release tree) they are stripped, each with its debug information in NAME.debug beside
# it for crash analysis (the stripped file names it through a debug link, so a debugger finds
# it).
option(VX_SHIP "Strip the shipped programs, their debug information beside them" OFF)

set(VX_PRODUCT_NAME "Flarebox and Vexa")
if(WIN32)
  enable_language(RC)
endif()

# vx_shipped_program(TARGET DESCRIPTION): bin/, the version resource and, with VX_SHIP, the split.
function(vx_shipped_program target description)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  target_link_libraries(${target} PRIVATE vx_version)
  if(WIN32)
    set(file_name "${target}.exe")
    set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/version.rc.in ${resource} @ONLY)
    target_sources(${target} PRIVATE ${resource})
  endif()
  if(VX_SHIP)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}>
              $<TARGET_FILE:${target}>.debug
      COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
              $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()
