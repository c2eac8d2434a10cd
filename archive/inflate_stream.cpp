/*
 * Inflates a scrambled zlib stream pulled from a source stream. Each refill seeks the source to
 * source_position_, reads up to kBufferSize bytes and descrambles them by their offset. inflate
 * then writes straight into the caller's buffer. inflated_ counts the bytes delivered, and Seek is
 * built from restarting (zlib reset, position 0) and skipping forward by inflating into scratch
 * space. The owning subclass adds backward seeks by restarting and skipping again.
 */
#include "archive/inflate_stream.h"

#include <algorithm>
#include <string>

#include "archive/errors.h"
#include "archive/scrambling_key.h"

namespace infs {
namespace {

// Size of the stack scratch buffer used by both Skip and SkipToEnd.
constexpr std::size_t kSkipPiece = 8192;

// zlib's own msg is more specific than zError's generic text for the code, so it is preferred when
// set.
[[noreturn]] void RaiseZLibError(const z_stream& zstream, int code) {
  throw EZDecompressionError(zstream.msg != nullptr ? zstream.msg : zError(code), code);
}

[[noreturn]] void RaiseInvalidOperation() {
  throw EZDecompressionError(kInvalidZStreamText, 0);
}

}  // namespace

TZDecompressionStream::TZDecompressionStream(TStream* source, std::span<const uint8_t> key)
    : source_(source), key_(key.begin(), key.end()) {
  if (source_ == nullptr) throw EINFSNilSourceStream();
  const int code = inflateInit(&zstream_);
  if (code != Z_OK) RaiseZLibError(zstream_, code);
}

TZDecompressionStream::~TZDecompressionStream() {
  inflateEnd(&zstream_);
}

bool TZDecompressionStream::Refill() {
  // Seeking before every read keeps the position right even when something else moved the source
  // since the last refill.
  source_->Seek(source_position_, SeekOrigin::kBegin);
  const std::size_t n = source_->Read(buffer_, kBufferSize);
  // An empty read means the source ran out. Read then stops and returns what it has so far.
  if (n == 0) return false;
  // The key follows the stored-byte offset, whatever sizes the source's reads come in.
  ApplyScramblingKey(std::span(buffer_, n), key_, source_position_);
  source_position_ += static_cast<int64_t>(n);
  zstream_.next_in = buffer_;
  zstream_.avail_in = static_cast<uInt>(n);
  return true;
}

std::size_t TZDecompressionStream::Read(void* buffer, std::size_t count) {
  std::size_t delivered = 0;
  while (delivered < count && !ended_) {
    // Input is refilled only once inflate has consumed the whole previous buffer.
    if (zstream_.avail_in == 0 && !Refill()) break;
    // avail_out is a uInt, so one pass offers at most 1 GiB of output. Larger requests take more
    // loop passes.
    const std::size_t room = std::min<std::size_t>(count - delivered, 1u << 30);
    zstream_.next_out = static_cast<Bytef*>(buffer) + delivered;
    zstream_.avail_out = static_cast<uInt>(room);
    const int code = inflate(&zstream_, Z_NO_FLUSH);
    // A preset dictionary is never supplied, so asking for one is as fatal as corrupt data.
    if (code == Z_NEED_DICT || (code < 0 && code != Z_BUF_ERROR)) RaiseZLibError(zstream_, code);
    // The bytes inflate wrote this pass are the offered room minus what it left unused.
    delivered += room - zstream_.avail_out;
    if (code == Z_STREAM_END) {
      ended_ = true;
      // Hand back what follows the zlib stream, so the source sits just after it.
      source_position_ -= zstream_.avail_in;
      zstream_.avail_in = 0;
    }
  }
  inflated_ += static_cast<int64_t>(delivered);
  return delivered;
}

std::size_t TZDecompressionStream::Write(const void*, std::size_t) {
  RaiseInvalidOperation();
}

// Touches only zlib and the counters, not the source. The next Refill seeks back to offset 0 by
// itself.
void TZDecompressionStream::Restart() {
  inflateReset(&zstream_);
  zstream_.avail_in = 0;
  source_position_ = 0;
  inflated_ = 0;
  ended_ = false;
}

// Uses ReadBuffer, so skipping past the end of the data fails the way ReadBuffer fails on a short
// read.
void TZDecompressionStream::Skip(int64_t count) {
  uint8_t scratch[kSkipPiece];
  while (count > 0) {
    const std::size_t piece = static_cast<std::size_t>(std::min<int64_t>(count, kSkipPiece));
    ReadBuffer(scratch, piece);
    count -= static_cast<int64_t>(piece);
  }
}

// Drains until Read returns 0, which happens once the zlib stream has ended or the source is
// exhausted.
void TZDecompressionStream::SkipToEnd() {
  uint8_t scratch[kSkipPiece];
  while (Read(scratch, kSkipPiece) != 0) {
  }
}

// The result is always the inflated position. At position 100: Seek(50, kCurrent) gives 150, and
// Seek(300, kBegin) skips 200 and gives 300. Seek(0, kEnd) gives the total size. Seek(100,
// kBegin), or any other backward or negative target, raises instead.
int64_t TZDecompressionStream::Seek(int64_t offset, SeekOrigin origin) {
  if (origin == SeekOrigin::kBegin && offset == 0) {
    Restart();
  } else if (origin == SeekOrigin::kCurrent && offset >= 0) {
    Skip(offset);
  } else if (origin == SeekOrigin::kBegin && offset > inflated_) {
    Skip(offset - inflated_);
  } else if (origin == SeekOrigin::kEnd && offset == 0) {
    SkipToEnd();
  } else {
    RaiseInvalidOperation();
  }
  return inflated_;
}

TZINFSDecompressionStream::TZINFSDecompressionStream(StreamPtr source, std::span<const uint8_t> key,
                                                     int64_t declared_size)
    : TZDecompressionStream(source.get(), key),
      source_(std::move(source)),
      declared_size_(declared_size) {}

// Adds the cases the base rejects. A seek to the current position returns at once. A backward
// kBegin seek restarts and then skips forward: at 500, Seek(200, kBegin) restarts and inflates 200
// bytes again. Seek(0, kBegin) only restarts.
int64_t TZINFSDecompressionStream::Seek(int64_t offset, SeekOrigin origin) {
  const int64_t position = inflated();
  if (origin == SeekOrigin::kBegin && offset < 0) RaiseInvalidOperation();
  if ((origin == SeekOrigin::kCurrent && offset == 0) ||
      (origin == SeekOrigin::kBegin && offset == position)) {
    return position;
  }
  if (origin == SeekOrigin::kBegin && offset < position) {
    TZDecompressionStream::Seek(0, SeekOrigin::kBegin);
    return offset == 0 ? 0 : TZDecompressionStream::Seek(offset, SeekOrigin::kBegin);
  }
  return TZDecompressionStream::Seek(offset, origin);
}

}  // namespace infs
