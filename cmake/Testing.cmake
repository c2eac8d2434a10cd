# vx_add_test(NAME name SOURCES ... [LIBS ...])
# One GoogleTest program, registered with CTest. In the Windows tree CTest runs it
# under Wine through the cross-compiling emulator.
function(vx_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 600)
  if(WIN32)
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endfunction()

# vx_add_fuzzer(NAME name SOURCES ... [LIBS ...]): a libFuzzer target (fuzz tree only),
# registered with CTest as a bounded run of VX_FUZZ_SECONDS. It starts from the committed
# seeds in fuzz/corpus/NAME and, when fuzz/dictionaries/NAME.dict exists, uses that
# dictionary; what a run adds goes to a corpus in the build tree.
set(VX_FUZZ_SECONDS 60 CACHE STRING "How long CTest runs each fuzz target")
function(vx_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  set(seeds ${CMAKE_SOURCE_DIR}/fuzz/corpus/${F_NAME})
  if(NOT IS_DIRECTORY ${seeds})
    message(FATAL_ERROR "fuzz target ${F_NAME} has no seed corpus in ${seeds}")
  endif()
  set(dictionary ${CMAKE_SOURCE_DIR}/fuzz/dictionaries/${F_NAME}.dict)
  set(dictionary_option)
  if(EXISTS ${dictionary})
    set(dictionary_option -dict=${dictionary})
  endif()
  add_test(NAME ${F_NAME} COMMAND ${F_NAME} -max_total_time=${VX_FUZZ_SECONDS} -rss_limit_mb=4096
                                   -print_final_stats=1 ${dictionary_option} ${corpus} ${seeds})
  set_tests_properties(${F_NAME} PROPERTIES TIMEOUT 900)
endfunction()

# vx_add_benchmark(NAME name SOURCES ... [LIBS ...]): a Google Benchmark program.
function(vx_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark_main)
endfunction()
