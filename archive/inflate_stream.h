// Read-only streams that inflate a zlib stream (RFC 1950) from a source stream whose position 0
// is the first compressed byte, descrambling the stored bytes with a key on the way in.
//
// TZDecompressionStream seeks only forward (by inflating and discarding), to 0 (restart) and to
// the end. TZINFSDecompressionStream, the one archive entries use, owns its source and also
// seeks backward by restarting and skipping forward again.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <span>
#include <vector>

#include "archive/stream.h"

namespace infs {

class TZDecompressionStream : public TStream {
 public:
  static constexpr std::size_t kBufferSize = 65536;

  // Borrows `source`; raises EINFSNilSourceStream when it is null.
  TZDecompressionStream(TStream* source, std::span<const uint8_t> key);
  ~TZDecompressionStream() override;

  // Raises EZDecompressionError with zlib's message and code on corrupt data.
  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

 protected:
  int64_t inflated() const { return inflated_; }

 private:
  void Restart();
  bool Refill();
  void Skip(int64_t count);
  void SkipToEnd();

  TStream* source_;
  std::vector<uint8_t> key_;
  z_stream zstream_{};
  int64_t source_position_ = 0;  // where the next refill reads from
  int64_t inflated_ = 0;         // bytes delivered since the start
  bool ended_ = false;
  uint8_t buffer_[kBufferSize];
};

class TZINFSDecompressionStream final : public TZDecompressionStream {
 public:
  // Owns `source`; `declared_size` is the entry's size as the directory states it.
  TZINFSDecompressionStream(StreamPtr source, std::span<const uint8_t> key, int64_t declared_size);

  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t declared_size() const { return declared_size_; }

 private:
  StreamPtr source_;
  int64_t declared_size_;
};

}  // namespace infs
