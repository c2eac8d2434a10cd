/*
 * Provides the factories for the zlib format's streams. The decompressor takes ownership of its
 * source stream, while the compressor writes into a borrowed destination at a level taken from the
 * options.
 */
#include "archive/zlib_format.h"

#include <memory>

#include "archive/deflate_stream.h"
#include "archive/inflate_stream.h"

namespace infs {

StreamPtr CreateZLibDecompressor(StreamPtr source, std::span<const uint8_t> key,
                                 int64_t entry_size) {
  return std::make_unique<TZINFSDecompressionStream>(std::move(source), key, entry_size);
}

CompressorPtr CreateZLibCompressor(TStream* destination, std::span<const uint8_t> key,
                                   int64_t options) {
  // Only the low byte counts. For example, 6 gives level 6, while 0x10A gives 10, which exceeds 9
  // and so becomes Z_DEFAULT_COMPRESSION.
  const int level = static_cast<int>(options & 0xFF);
  return std::make_unique<TZCompressionStream>(destination, key,
                                               level <= 9 ? level : Z_DEFAULT_COMPRESSION);
}

}  // namespace infs
