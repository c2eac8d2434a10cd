/*
 * Maps window positions onto a source stream, where window position p is source offset start_ + p.
 * Reads and writes are trimmed so they stop at size_, and every seek is clamped into [0, size_]
 * before it is sent to the source as an absolute seek. The constructor seeks to 0 so the source
 * already sits at the window start before the first read.
 */
#include "archive/selective_stream.h"

#include <algorithm>
#include <limits>

#include "archive/errors.h"

namespace infs {

// On overflow a positive b can only have pushed the sum above the range, so it saturates to
// INT64_MAX, while a negative b gives 0; for example a = INT64_MAX, b = 1 gives INT64_MAX.
int64_t ClampedOffset(int64_t a, int64_t b) {
  int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? std::numeric_limits<int64_t>::max() : 0;
  return std::max<int64_t>(sum, 0);
}

TSelectiveStream::TSelectiveStream(TStream* source, int64_t start, int64_t end)
    : source_(source), start_(std::max<int64_t>(start, 0)) {
  if (source_ == nullptr) throw EINFSNilSourceStream();
  // The size is measured from the clamped start, so start -5 and end 10 give a window of 10 bytes;
  // an end at or before the start gives an empty window.
  size_ = end > start_ ? end - start_ : 0;
  Seek(0, SeekOrigin::kBegin);
}

TSelectiveStream::TSelectiveStream(StreamPtr source, int64_t start, int64_t end)
    : TSelectiveStream(source.get(), start, end) {
  // Ownership is taken only after delegation; if the delegated constructor raises, the parameter
  // still frees the source.
  owned_source_ = std::move(source);
}

std::size_t TSelectiveStream::Clamp(std::size_t count) const {
  const int64_t left = std::max<int64_t>(size_ - position_, 0);
  // Comparing in 64 unsigned bits avoids mixing size_t with a signed count.
  return static_cast<std::size_t>(std::min<uint64_t>(count, static_cast<uint64_t>(left)));
}

std::size_t TSelectiveStream::Read(void* buffer, std::size_t count) {
  const std::size_t n = source_->Read(buffer, Clamp(count));
  position_ += static_cast<int64_t>(n);
  return n;
}

std::size_t TSelectiveStream::Write(const void* buffer, std::size_t count) {
  const std::size_t n = source_->Write(buffer, Clamp(count));
  position_ += static_cast<int64_t>(n);
  return n;
}

int64_t TSelectiveStream::Seek(int64_t offset, SeekOrigin origin) {
  const int64_t base = origin == SeekOrigin::kBegin     ? 0
                       : origin == SeekOrigin::kCurrent ? position_
                                                        : size_;
  // With kCurrent at position 30 of a 100-byte window, offset -50 clamps to -30 and lands on 0,
  // and offset 200 clamps to 70 and lands on 100.
  const int64_t target = std::clamp(offset, -base, size_ - base) + base;
  // The position is taken from what the source reports, not from the target.
  position_ = source_->Seek(start_ + target, SeekOrigin::kBegin) - start_;
  return position_;
}

}  // namespace infs
