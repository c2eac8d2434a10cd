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

# vx_add_screen_test(NAME name TIMEOUT seconds [ALONE] SCRIPT script [ARGS args...]): a Windows test
# that looks at the screen (screenshots, injected keys and mouse moves, exclusive display
# modes), run as `script WINE_RUN PREFIX args...`. It runs on a lane of its own: a Wine prefix
# with its own virtual display and Wine server, which no other test uses while it runs, so that
# screen tests on different lanes run side by side and neither sees the other's windows. Lanes
# are dealt out in turn. The plain Windows tests use VX_WINE_PREFIX, which is no lane. Screen
# tests are the long ones: they start first (their cost is their time limit), and the plain
# tests fill the processors around them. ALONE is for a test whose steps are timed (mouse moves
# counted per tick, keys a second apart): it runs with no other test beside it, since inside the
# emulated machine the load of other tests stretches every step.
set(VX_WINE_LANES 2 CACHE STRING "How many screen tests run side by side under Wine")
function(vx_add_screen_test)
  cmake_parse_arguments(S "ALONE" "NAME;TIMEOUT;SCRIPT" "ARGS" ${ARGN})
  get_property(dealt GLOBAL PROPERTY VX_SCREEN_TESTS_DEALT)
  if(NOT dealt)
    set(dealt 0)
  endif()
  math(EXPR lane "${dealt} % ${VX_WINE_LANES} + 1")
  math(EXPR dealt "${dealt} + 1")
  set_property(GLOBAL PROPERTY VX_SCREEN_TESTS_DEALT ${dealt})
  add_test(NAME ${S_NAME} COMMAND ${S_SCRIPT} ${CMAKE_SOURCE_DIR}/scripts/wine-run
                                  ${VX_WINE_PREFIX}-lane${lane} ${S_ARGS})
  set_tests_properties(${S_NAME} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT ${S_TIMEOUT}
                                            COST ${S_TIMEOUT} RESOURCE_LOCK wine_lane${lane})
  if(S_ALONE)
    set_tests_properties(${S_NAME} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# The prefixes of the Windows tests, the plain one first and then the lanes; scripts/wine-ctest
# prepares them all before a run, and the "wine" fixture starts and stops them.
function(vx_wine_prefixes out)
  set(prefixes ${VX_WINE_PREFIX})
  foreach(lane RANGE 1 ${VX_WINE_LANES})
    list(APPEND prefixes ${VX_WINE_PREFIX}-lane${lane})
  endforeach()
  set(${out} ${prefixes} PARENT_SCOPE)
endfunction()
