# Pixel-format converters: plain table-driven code beside MMX code, and the selector.
add_library(vx_convert STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cpu_features.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_select.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_plain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_mmx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_rows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_planar.cpp)
target_include_directories(vx_convert PUBLIC ${CMAKE_SOURCE_DIR})
# Only the MMX converters may use MMX registers; everything else stays x87-safe.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/convert_mmx.cpp PROPERTIES COMPILE_OPTIONS -mmmx)
