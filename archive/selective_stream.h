// TSelectiveStream exposes the window [start, end) of a source stream as a stream of its own,
// positions 0 ... end - start. The window assumes it is the only user of its source's position.
#pragma once

#include <cstdint>

#include "archive/stream.h"

namespace infs {

class TSelectiveStream final : public TStream {
 public:
  // Borrows `source`. Raises EINFSNilSourceStream when it is null.
  TSelectiveStream(TStream* source, int64_t start, int64_t end);
  // Owns `source` and frees it with the window.
  TSelectiveStream(StreamPtr source, int64_t start, int64_t end);

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  // Every origin clamps the target to [0, size]: a window never reaches outside itself.
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override { return size_; }

 private:
  std::size_t Clamp(std::size_t count) const;

  StreamPtr owned_source_;
  TStream* source_;
  int64_t start_;
  int64_t size_;
  int64_t position_ = 0;
};

// a + b, held within [0, INT64_MAX]: archive offsets are untrusted and must not overflow.
int64_t ClampedOffset(int64_t a, int64_t b);

}  // namespace infs
