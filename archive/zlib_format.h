// The zlib plug-in behind formats 1 and 10.
#pragma once

#include "archive/compression_formats.h"

namespace infs {

StreamPtr CreateZLibDecompressor(StreamPtr source, std::span<const uint8_t> key,
                                 int64_t entry_size);
// `options`: the low byte is the deflate level (0-9; anything else means the default).
CompressorPtr CreateZLibCompressor(TStream* destination, std::span<const uint8_t> key,
                                   int64_t options);

}  // namespace infs
