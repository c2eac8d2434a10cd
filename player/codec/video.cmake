# Video frame decoder: bit reader use, value trees, bundles, coefficients and
# residues, quantiser tables, inverse DCT, planes and frames.
add_library(vx_video STATIC
  ${CMAKE_CURRENT_LIST_DIR}/value_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bundle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scan_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quantiser_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/idct.cpp
  ${CMAKE_CURRENT_LIST_DIR}/coefficients.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plane_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_decoder.cpp)
target_include_directories(vx_video PUBLIC ${CMAKE_SOURCE_DIR})
