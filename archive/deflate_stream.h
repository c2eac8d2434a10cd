// Write-only stream that deflates into a zlib stream (RFC 1950) on a destination stream,
// scrambling the stored bytes with a key on the way out. Finish() must be called once all data
// is written; it flushes the rest of the zlib stream.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <span>
#include <vector>

#include "archive/compression_formats.h"

namespace infs {

class TZCompressionStream final : public TINFSCompressor {
 public:
  static constexpr std::size_t kBufferSize = 65536;

  // Borrows `destination`; raises EINFSNilSourceStream when it is null.
  TZCompressionStream(TStream* destination, std::span<const uint8_t> key, int level);
  ~TZCompressionStream() override;

  std::size_t Read(void* buffer, std::size_t count) override;  // raises
  std::size_t Write(const void* buffer, std::size_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;  // only asks the position
  void Finish() override;

 private:
  void Deflate(int flush);
  void FlushBuffer();

  TStream* destination_;
  std::vector<uint8_t> key_;
  z_stream zstream_{};
  int64_t stored_ = 0;    // stored bytes written so far
  int64_t consumed_ = 0;  // uncompressed bytes taken in so far
  uint8_t buffer_[kBufferSize];
};

}  // namespace infs
