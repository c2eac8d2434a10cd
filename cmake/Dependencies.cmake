# Third-party libraries: zlib everywhere, GoogleTest and Google Benchmark from the
# distribution (GoogleTest is built from source for the Windows tree).
if(WIN32)
  find_library(VX_ZLIB_STATIC NAMES libz.a z REQUIRED)
  find_path(VX_ZLIB_INCLUDE zlib.h REQUIRED)
  add_library(ZLIB::ZLIB STATIC IMPORTED GLOBAL)
  set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION ${VX_ZLIB_STATIC}
                                              INTERFACE_INCLUDE_DIRECTORIES ${VX_ZLIB_INCLUDE})
else()
  find_package(ZLIB REQUIRED)
endif()

if(VX_TESTS)
  if(WIN32)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  else()
    find_package(GTest REQUIRED)
  endif()
endif()

if(VX_BENCH AND NOT WIN32)
  find_package(benchmark REQUIRED)
endif()
