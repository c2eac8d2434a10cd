/*
 * Formats live in one function-local deque seeded with the zlib format 1. Registration appends and
 * returns the new index. Lookups scan from the front, so the first item with an id wins.
 * Decompressors are built through the found item's factory, with that item's key and the entry
 * size.
 */
#include "archive/compression_formats.h"

#include <cstdio>
#include <deque>

#include "archive/errors.h"
#include "archive/scrambling_key.h"
#include "archive/zlib_format.h"

namespace infs {
namespace {

// Items never move or go away, so pointers handed out stay valid for the process's life.
std::deque<INFS_CompressionFormatItem>& Registry() {
  // Seeding inside the initializer makes format 1 present before any lookup or registration can
  // run.
  static std::deque<INFS_CompressionFormatItem> registry = [] {
    std::deque<INFS_CompressionFormatItem> formats;
    formats.push_back(
        {"Compressor1", kZLibFormat, {}, CreateZLibCompressor, CreateZLibDecompressor});
    return formats;
  }();
  return registry;
}

}  // namespace

int RegisterCompressionFormat(std::string name, uint8_t id, CompressorFactory compressor,
                              std::vector<uint8_t> key, DecompressorFactory decompressor) {
  auto& registry = Registry();
  registry.push_back({std::move(name), id, std::move(key), compressor, decompressor});
  // The returned value is the position in the deque: the first extra registration after format 1
  // returns 1.
  return static_cast<int>(registry.size() - 1);
}

const INFS_CompressionFormatItem* FindCompressionFormat(uint8_t id) {
  for (const auto& format : Registry()) {
    if (format.id == id) return &format;
  }
  return nullptr;
}

const INFS_CompressionFormatItem& RequireCompressionFormat(uint8_t id) {
  const INFS_CompressionFormatItem* format = FindCompressionFormat(id);
  if (format == nullptr) {
    char hex[4];
    // Three upper-case hex digits fit the 4-byte buffer with its null: id 10 gives "00A", id 255
    // gives "0FF".
    std::snprintf(hex, sizeof hex, "%03X", id);
    throw EINFSDecompressionError(std::string("Read error: Unknown compression format (ID : ") +
                                  hex + ")");
  }
  return *format;
}

StreamPtr CreateDecompressor(const INFS_CompressionFormatItem& format, StreamPtr source,
                             int64_t entry_size) {
  if (source == nullptr) throw EINFSNilSourceStream();
  return format.create_decompressor(std::move(source), format.key, entry_size);
}

void RegisterProjectFormat(std::string_view project_id) {
  // A second call appends another format 10 that lookups never reach, because the first
  // registration is found first.
  RegisterCompressionFormat("Compressor10", kProjectFormat, CreateZLibCompressor,
                            DeriveScramblingKey(project_id), CreateZLibDecompressor);
}

}  // namespace infs
