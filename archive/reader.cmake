# The INFS archive: byte streams, format, reader, writer and compression formats (portable).
add_library(vx_archive STATIC
  archive_names.cpp
  compression_formats.cpp
  deflate_stream.cpp
  extra_info.cpp
  inflate_stream.cpp
  md5.cpp
  memory_stream.cpp
  reader.cpp
  scrambling_key.cpp
  selective_stream.cpp
  stream.cpp
  typed_value.cpp
  writer.cpp
  zlib_format.cpp)
if(WIN32)
  target_sources(vx_archive PRIVATE file_stream_win.cpp)
else()
  target_sources(vx_archive PRIVATE file_stream_posix.cpp)
endif()
target_include_directories(vx_archive PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vx_archive PUBLIC ZLIB::ZLIB vx_codepage)
