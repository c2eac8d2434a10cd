// The process-wide registry of compression formats. An archive names the form of each entry's
// stored bytes (and of its directory) by a one-byte id; the registry maps ids to the factories
// that build a decompressor (and compressor) for them, with the format's scrambling key.
//
// Format 1 ("Compressor1", zlib) is always present. Format 10 ("Compressor10", zlib with the
// stored bytes scrambled by a key derived from the project identifier) is registered once the
// project is known: RegisterProjectFormat(GetSetting("Common", "ProjID")).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/stream.h"

namespace infs {

// Builds a decompressor owning `source` (the stored bytes, position 0 = first stored byte).
using DecompressorFactory = StreamPtr (*)(StreamPtr source, std::span<const uint8_t> key,
                                          int64_t entry_size);
// A write-only stream producing stored bytes; Finish() ends the stored form after the last write.
class TINFSCompressor : public TStream {
 public:
  virtual void Finish() = 0;
};
using CompressorPtr = std::unique_ptr<TINFSCompressor>;

// Builds a compressor writing stored bytes to `destination` (borrowed).
using CompressorFactory = CompressorPtr (*)(TStream* destination, std::span<const uint8_t> key,
                                            int64_t options);

struct INFS_CompressionFormatItem {
  std::string name;
  uint8_t id;
  std::vector<uint8_t> key;
  CompressorFactory create_compressor;
  DecompressorFactory create_decompressor;
};

inline constexpr uint8_t kStoredFormat = 0;
inline constexpr uint8_t kZLibFormat = 1;
inline constexpr uint8_t kProjectFormat = 10;

// Appends a format and returns its index. An id registered twice keeps its first registration.
int RegisterCompressionFormat(std::string name, uint8_t id, CompressorFactory compressor,
                              std::vector<uint8_t> key, DecompressorFactory decompressor);
// The first registered format with this id, or null.
const INFS_CompressionFormatItem* FindCompressionFormat(uint8_t id);
// The first registered format with this id; raises EINFSDecompressionError
// "Read error: Unknown compression format (ID : 00A)" (three hex digits) when there is none.
const INFS_CompressionFormatItem& RequireCompressionFormat(uint8_t id);
// Raises EINFSNilSourceStream when `source` is null.
StreamPtr CreateDecompressor(const INFS_CompressionFormatItem& format, StreamPtr source,
                             int64_t entry_size);

// Registers format 10 with the key derived from the project identifier.
void RegisterProjectFormat(std::string_view project_id);

}  // namespace infs
